// A 50 MB plain-text file imported into a note through the notes window's
// command ("File에서 가져오기"), against putting the same text straight into
// a shown editor as one piece: the whole time, and the longest time the
// window handles no events (goal: under 0.5 s, so that the progress window
// and its "취소" answer throughout).
// Usage: build/bench/bench_notes_import [--mb N]
#include "bench/BenchInstall.h"
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaCmd.h"
#include "notes/VudiZivaEditor.h"
#include "notes/VudiZivaFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <functional>

namespace {
// Runs AWork and reports its whole time and the longest gap between two
// turns of the event loop while it ran, in ms.
std::pair<double, double> stalls(const std::function<void()>& AWork) {
    QElapsedTimer whole, gap;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.elapsed());
        gap.restart();
    });
    tick.start(5);
    whole.start();
    gap.start();
    AWork();
    longest = std::max(longest, gap.elapsed());
    return {static_cast<double>(whole.elapsed()), static_cast<double>(longest)};
}
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int mb = 50;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i] == QLatin1String("--mb") && i + 1 < args.size())
            mb = std::clamp(args[++i].toInt(), 1, 63);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, false)) return 1;
    const QByteArray line = QStringLiteral("가나다라 마바사 아자차 line of text 123\n").toUtf8();
    QByteArray bytes;
    while (bytes.size() < qsizetype(mb) << 20)
        bytes += line;
    const QString file = tmp.filePath(QStringLiteral("big.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }
    {
        TDatabase db;
        db.Open(tmp.path() + QStringLiteral("/data/Larknote8.db"), UF_DbKey());
        db.ExecSQL(QStringLiteral("INSERT INTO info_cont (seq, up_seq, ttl, ww, gbn_yn) "
                                  "VALUES (1, 0, 'note', '0', '0')"));
    }
    std::printf("%d MB of text, %lld lines\n", mb, static_cast<long long>(bytes.count('\n')));

    notes::TdmMain dm;
    notes::TfrmVudiZiva w(&dm);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1280, 720);
    w.show();
    QApplication::processEvents();
    bool ok = false;
    const auto [whole, longest] = stalls([&] { ok = w.u_Cmd->UF_ImportFile(file, false); });
    if (!ok || w.u_Editor->redMaster->document()->characterCount() < bytes.size() / 3) {
        std::fprintf(stderr, "the import did not arrive\n");
        return 1;
    }
    std::printf("import command: %.0f ms in all, longest stall %.0f ms (goal < 500)\n", whole,
                longest);

    // the same text put into a shown editor in one piece, as imports were
    const QString text = QString::fromUtf8(bytes);
    notes::TQelDBRichEdit plain;
    plain.resize(800, 600);
    plain.show();
    QApplication::processEvents();
    const auto [whole2, longest2] = stalls([&] {
        plain.document()->setPlainText(text);
        QApplication::processEvents();
    });
    std::printf("one piece into the shown editor: %.0f ms in all, longest stall %.0f ms\n", whole2,
                longest2);
    return 0;
}
