// Grabs the main window of either program (or the bills page, a module
// window with a splitter) as it first shows, to compare the look before and
// after a change pixel for pixel. Usage:
//   build/bench/bench_grab spur|notes|taxes OUT.png INSTALLATION
//   build/bench/bench_grab --compare A.png B.png
// INSTALLATION is set up at its first use (a demo one for spur) and kept, so
// two builds grab the same data; the clock is fixed. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "core/AppInit.h"
#include "core/AppStart.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/platform/SingleInstance.h"
#include "main/MainFrm.h"
#include "modules/taxes/TaxesFrm.h"
#include "notes/NoteDM.h"
#include "notes/VudiZivaFrm.h"
#include "setup/SetupDb.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>

namespace {
// Both images are converted to ARGB32 so files saved in different pixel formats compare by colour.
// Returns 2 if either file can't be read, 1 on a size mismatch or any differing pixel, and 0 if
// identical. The box is the union of the single-pixel rects that differ: differences at (3,4) and
// (10,2) give x 3..10, y 2..4.
int compare(const QString& A, const QString& B) {
    const QImage a = QImage(A).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(B).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "cannot read %s or %s\n", qPrintable(A), qPrintable(B));
        return 2;
    }
    if (a.size() != b.size()) {
        std::printf("different sizes: %dx%d, %dx%d\n", a.width(), a.height(), b.width(),
                    b.height());
        return 1;
    }
    qint64 differ = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++differ;
                box |= QRect(x, y, 1, 1);
            }
    if (differ == 0) {
        std::printf("identical, %dx%d\n", a.width(), a.height());
        return 0;
    }
    std::printf("%lld pixels differ, within x %d..%d, y %d..%d\n", static_cast<long long>(differ),
                box.left(), box.right(), box.top(), box.bottom());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Both modes take four arguments, so this test must come before the usage check; compare needs
    // only a QCoreApplication, no windows.
    if (argc == 4 && QByteArray(argv[1]) == "--compare") {
        QCoreApplication app(argc, argv);
        return compare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_grab spur|notes|taxes OUT.png INSTALLATION\n"
                             "       bench_grab --compare A.png B.png\n");
        return 2;
    }
    // a desktop-sized screen, so the window keeps the size it asks for
    QTemporaryDir tmp;
    // A 1920x1080 offscreen screen is described in a file in tmp. tmp is declared before app, so
    // the file outlives the application.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        QFile screen(tmp.filePath(QStringLiteral("screen.json")));
        if (!screen.open(QIODevice::WriteOnly) ||
            screen.write(
                R"({ "screens": [ { "name": "desk", "x": 0, "y": 0, "width": 1920,)"
                R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })") < 0)
            return 1;
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen.fileName()));
    }
    QApplication app(argc, argv);
    const QByteArray what = argv[1];
    // Any first argument other than "notes", including "taxes", takes the spur path for setup.
    const bool spur = what != "notes";
    const QString home = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    QString report;
    // The installation is set up only when it has no data directory, so later grabs reuse the same
    // data.
    if (!QFileInfo::exists(home + QStringLiteral("/data")) &&
        !UF_SetupInstallation(home, spur, report)) {
        std::fprintf(stderr, "%s", qPrintable(report));
        return 1;
    }
    // QFile::copy does not overwrite, so an existing lunar.lst in the installation is kept.
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lunar.lst"),
                home + QStringLiteral("/lunar.lst"));
    qputenv("LARKSPUR_HOME", home.toUtf8());
    // A fixed now keeps date-dependent content identical between builds.
    UP_SetNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    TSingleInstance guard;
    if (!UF_StartGuard(guard, QStringLiteral("_grab"), QStringLiteral("grab"))) return 1;
    UP_InitAppGlobals();
    QPixmap shot;
    // In each branch dm is declared before the window and the window is deleted inside the block,
    // so the window never outlives its data module. WA_DeleteOnClose is turned off where set, so
    // the explicit delete is the only one. Five processEvents passes let queued layout and paint
    // events run before the grab.
    if (what == "taxes") {
        TdmMain dm;
        auto* w = new TfrmTaxes(&dm);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 720);
        w->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        shot = w->grab();
        delete w;
    } else if (spur) {
        TdmMain dm;
        auto* w = new TfrmMain;
        w->resize(1280, 720);
        w->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        shot = w->grab();
        delete w;
    } else {
        notes::TdmMain dm;
        auto* w = new notes::TfrmVudiZiva(&dm);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 720);
        w->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        shot = w->grab();
        delete w;
    }
    // An unsaved shot makes the run fail with 1.
    if (!shot.save(QString::fromLocal8Bit(argv[2]))) return 1;
    std::printf("%s: %dx%d\n", argv[2], shot.width(), shot.height());
    return 0;
}
