// The notes program on 20,000 notes with bodies of 2 to 50 KB of formatted
// Korean RTF, in folders: (a) start to the first painted window against the
// bare-window floor (goal: within 1.5 times), with peak memory; (b) selecting
// a note with a body of about 50 KB, repaint included (goal: under 20 ms).
// Usage: build/bench/bench_notes [--pairs N] [--notes N] [FOLDER]
// FOLDER: an installation to use, filled at its first use and kept.
#include "bench/BenchUtil.h"
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaFrm.h"
#include "setup/DemoNotes.h"
#include "setup/SetupDb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>

namespace {
// The two notes with the largest bodies.
QList<int> largest(TDatabase& ADb) {
    TQuery q(&ADb);
    q.SQL = {"SELECT seq FROM info_cont ORDER BY length(cont) DESC LIMIT 2"};
    q.Open();
    QList<int> out;
    for (; !q.Eof(); q.Next())
        out << q.Fields(0).AsInteger();
    return out;
}
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int pairs = 11, notesCount = 20000;
    const QStringList args = app.arguments().mid(1);
    QString home;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pairs") && i + 1 < args.size())
            pairs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--notes") && i + 1 < args.size())
            notesCount = std::max(10, args[++i].toInt());
        else
            home = QDir(args[i]).absolutePath();
    }
    QTemporaryDir tmp;
    if (home.isEmpty()) home = tmp.path();
    const bool filled = QFileInfo::exists(home + QStringLiteral("/data/Larknote8.db"));
    QString report;
    if (!UF_SetupInstallation(home, false, report)) {
        std::fprintf(stderr, "%s", qPrintable(report));
        return 1;
    }
    if (!filled) {
        QElapsedTimer t;
        t.start();
        TDatabase db;
        db.Open(home + QStringLiteral("/data/Larknote8.db"), UF_DbKey());
        db.StartTransaction();
        UP_FillDemoNotes(db, notesCount, 2000, 50000, 0);
        db.Commit();
        std::printf(
            "%d notes written in %.1f s, database %.1f MiB\n", notesCount,
            static_cast<double>(t.nsecsElapsed()) / 1e9,
            static_cast<double>(QFileInfo(home + QStringLiteral("/data/Larknote8.db")).size()) /
                1048576.0);
    }

    // (a) start-up, pair by pair against the floor
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString notes = benchDir + QStringLiteral("/../bin/Larknote8");
    const QString floor = benchDir + QStringLiteral("/bench_bare_window");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARKSPUR_HOME"), QDir(home).absolutePath());
    env.insert(QStringLiteral("LARKSPUR_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    QFile screen(tmp.filePath(QStringLiteral("screen.json")));
    if (!screen.open(QIODevice::WriteOnly) ||
        screen.write(R"({ "screens": [ { "name": "desk", "x": 0, "y": 0, "width": 1920,)"
                     R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })") <
            0)
        return 1;
    screen.close();
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String("offscreen"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + screen.fileName());
    for (int i = 0; i < 2; ++i) // caches warm
        for (const QString& p : {notes, floor})
            if (const TRunResult r = UF_RunChild(p, {}, env); !r.Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(r.Error));
                return 1;
            }
    QVector<double> fPaint, nPaint, fPeak, nPeak, ratio;
    for (int i = 0; i < pairs; ++i) {
        const bool floorFirst = i % 2 == 0;
        TRunResult a = UF_RunChild(floorFirst ? floor : notes, {}, env);
        TRunResult b = UF_RunChild(floorFirst ? notes : floor, {}, env);
        if (!floorFirst) std::swap(a, b);
        if (!a.Ok || !b.Ok) {
            std::fprintf(stderr, "%s\n", qPrintable(a.Ok ? b.Error : a.Error));
            return 1;
        }
        fPaint << a.PaintMs;
        nPaint << b.PaintMs;
        fPeak << a.PeakMiB;
        nPeak << b.PeakMiB;
        ratio << b.PaintMs / a.PaintMs;
    }
    std::printf("start to the first painted window, %d pairs (medians):\n", pairs);
    std::printf("  floor %.1f ms, Larknote8 %.1f ms, ratio %.2f (quartiles %.2f .. %.2f)\n",
                UF_Median(fPaint), UF_Median(nPaint), UF_Median(ratio), UF_Quantile(ratio, 0.25),
                UF_Quantile(ratio, 0.75));
    std::printf("  peak memory: floor %.1f MiB, Larknote8 %.1f MiB\n", UF_Median(fPeak),
                UF_Median(nPeak));

    // (b) selecting a note with a large body, in this process
    qputenv("LARKSPUR_HOME", home.toUtf8());
    notes::TdmMain dm;
    const QList<int> big = largest(dm.dbMain);
    notes::TfrmVudiZiva w(&dm);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1280, 720);
    w.show();
    QApplication::processEvents();
    for (int seq : big) // their folders opened, as the user would
        w.UP_SelectSeq(seq);
    QVector<double> selects;
    for (int i = 0; i < 20; ++i) {
        const int seq = big[i % big.size()];
        QElapsedTimer t;
        t.start();
        w.tvInfo->setCurrentItem(w.UF_ItemOf(seq)); // as a click on the entry does
        w.repaint();
        selects << static_cast<double>(t.nsecsElapsed()) / 1e6;
    }
    const QVariant body = w.u_List->UF_Body(big[0]);
    std::printf("selecting a note with a %.1f KB body (%.1f KB stored): median %.2f ms, max %.2f "
                "ms\n",
                static_cast<double>(notes::UF_UnpackBody(body).size()) / 1024.0,
                static_cast<double>(body.toByteArray().size()) / 1024.0, UF_Median(selects),
                *std::max_element(selects.begin(), selects.end()));
    return 0;
}
