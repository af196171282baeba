// Searching in the notes program: (a) "모두바꾸기" of a word that occurs
// 10,000 times in a body of about 1 MB (goal: under 500 ms); (b) title search
// over 20,000 entries in folders, from the first entry to a title that only
// the last entry in tree order holds, the first search of a session (goal:
// under 50 ms) and the same search again.
// Usage: build/bench/bench_notes_search [--runs N]
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteSearch.h"
#include "notes/VudiZivaFind.h"
#include "notes/VudiZivaFrm.h"
#include "notes/VudiZivaTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <clocale>

namespace {
QString body() {
    // about 1 MB: 10,000 lines of Korean and Latin text, one "needle" in each
    QString line = QStringLiteral("가나다라마바사 아자차카타파하 ") + QString(40, u'x') +
                   QStringLiteral(" needle ") + QString(25, u'한') + u'\n';
    QString out;
    out.reserve(line.size() * 10000);
    for (int i = 0; i < 10000; ++i)
        out += line;
    return out;
}
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());

    // (a) replace all
    const QString text = body();
    QVector<double> replace;
    for (int r = 0; r < runs; ++r) {
        QTextDocument d;
        d.setPlainText(text);
        QElapsedTimer t;
        t.start();
        const int n =
            notes::UF_ReplaceAll(&d, QStringLiteral("needle"), QStringLiteral("pin needle"), 0);
        replace << static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (n != 10000) {
            std::fprintf(stderr, "replaced %d, not 10000\n", n);
            return 1;
        }
    }
    std::printf("replace all, 10000 occurrences in %.2f MB of text (%d runs):\n",
                static_cast<double>(text.toUtf8().size()) / 1e6, runs);
    std::printf("  median %.1f ms, quartiles %.1f .. %.1f ms (goal < 500)\n", UF_Median(replace),
                UF_Quantile(replace, 0.25), UF_Quantile(replace, 0.75));

    // (b) title search over 20,000 entries: 200 folders of 99 notes each
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, false)) return 1;
    {
        TDatabase db;
        db.Open(tmp.path() + QStringLiteral("/data/Larknote8.db"), UF_DbKey());
        db.StartTransaction();
        db.ExecSQL(QStringLiteral("DELETE FROM info_cont"));
        int seq = 0;
        for (int f = 0; f < 200; ++f) {
            const int folder = ++seq;
            db.ExecSQL(QStringLiteral("INSERT INTO info_cont (seq, up_seq, ttl, ww, gbn_yn) "
                                      "VALUES (%1, 0, '폴더 %2', '0', '1')")
                           .arg(folder)
                           .arg(f, 3, 10, QLatin1Char('0')));
            for (int n = 0; n < 99; ++n) {
                ++seq;
                const QString ttl = f == 199 && n == 98 ? QStringLiteral("마지막 Target")
                                                        : QStringLiteral("메모 %1").arg(seq);
                db.ExecSQL(QStringLiteral("INSERT INTO info_cont (seq, up_seq, ttl, ww, gbn_yn) "
                                          "VALUES (%1, %2, '%3', '0', '0')")
                               .arg(seq)
                               .arg(folder)
                               .arg(ttl));
            }
        }
        db.Commit();
    }
    // each run a new session: the window opened, then its first title search
    QVector<double> first, again;
    int found = 0, count = 0;
    for (int r = 0; r < runs; ++r) {
        notes::TdmMain dm;
        notes::TfrmVudiZiva w(&dm);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1280, 720);
        w.show();
        QApplication::processEvents();
        w.u_Find->u_FindTitle = QStringLiteral("target");
        QElapsedTimer t;
        t.start();
        w.u_Find->UP_FindTitle(0);
        first << static_cast<double>(t.nsecsElapsed()) / 1e6;
        found = w.u_List->UF_CurrentSeq();
        w.u_Tree->UP_SelectSeq(1);
        t.restart();
        w.u_Find->UP_FindTitle(0);
        again << static_cast<double>(t.nsecsElapsed()) / 1e6;
        count = w.u_List->UF_Count();
        if (found != 20000 || w.u_List->UF_CurrentSeq() != found) {
            std::fprintf(stderr, "title search did not reach the last entry\n");
            return 1;
        }
    }
    std::printf("title search over %d entries to the one title that holds it (%d runs):\n", count,
                runs);
    std::printf("  first search of a session: median %.1f ms, max %.1f ms (goal < 50)\n",
                UF_Median(first), *std::max_element(first.begin(), first.end()));
    std::printf("  the same search again: median %.1f ms\n", UF_Median(again));
    return 0;
}
