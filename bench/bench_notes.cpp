// The notes program on 20,000 notes with bodies of 2 to 50 KB of formatted
// Korean RTF, in folders: (a) the whole process and its first paint against
// the notes floor (bench_floor_notes: the same database opened, the tree's top
// level beside a text view), with peak memory (goal: 1.3 and 1.15 times);
// (b) selecting a note with a body of about 50 KB, repaint included (goal:
// under 20 ms). Usage:
//   build/bench/bench_notes [--pairs N] [--notes N] [--callgrind]
//                           [--callgrind-out DIR] [--start-only] [FOLDER]
// FOLDER: an installation to use, filled at its first use and kept.
// --callgrind runs each start once under callgrind and prints instructions.
#include "bench/BenchPairs.h"
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaFrm.h"
#include "notes/VudiZivaTree.h"
#include "setup/DemoNotes.h"
#include "setup/SetupDb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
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
    int pairs = 21, notesCount = 20000;
    bool callgrind = false, startOnly = false;
    QString keep;
    const QStringList args = app.arguments().mid(1);
    QString home;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pairs") && i + 1 < args.size())
            pairs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--callgrind"))
            callgrind = true;
        else if (args[i] == QLatin1String("--callgrind-out") && i + 1 < args.size())
            callgrind = true, keep = QDir(args[++i]).absolutePath();
        else if (args[i] == QLatin1String("--start-only"))
            startOnly = true;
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

    // how the bodies compress: stored against their RTF, and their plain text
    {
        TDatabase db;
        db.Open(home + QStringLiteral("/data/Larknote8.db"), UF_DbKey());
        TQuery q(&db);
        q.SQL = {QStringLiteral("SELECT cont FROM info_cont WHERE cont IS NOT NULL LIMIT 200")};
        q.Open();
        double stored = 0, rtf = 0, plain = 0, plainPacked = 0;
        for (; !q.Eof(); q.Next()) {
            const QByteArray value = q.Fields(0).Value().toByteArray();
            const QByteArray text = notes::UF_UnpackBody(value);
            stored += double(value.size());
            rtf += double(text.size());
            QTextDocument doc;
            notes::UP_LoadText(text, &doc);
            const QByteArray utf8 = doc.toPlainText().toUtf8();
            bool ok = false;
            plain += double(utf8.size());
            plainPacked += double(notes::UF_Deflate(utf8, &ok).size());
        }
        std::printf("bodies compress %.1f:1 as stored RTF, their plain text %.1f:1 (zlib)\n",
                    rtf / std::max(1.0, stored), plain / std::max(1.0, plainPacked));
    }

    // (a) start-up, pair by pair against the floor
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString notes = benchDir + QStringLiteral("/../bin/Larknote8");
    const QString floor = benchDir + QStringLiteral("/bench_floor_notes");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARKSPUR_HOME"), QDir(home).absolutePath());
    env.insert(QStringLiteral("LARKSPUR_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("LARKSPUR_FLOOR_KEY"), UF_DbKey());
    if (!UF_DesktopScreen(env, tmp)) return 1;
    TPairSeries f, n;
    if (!UF_RunPairs(floor, notes, env, pairs, f, n)) return 1;
    std::printf("start-up on %d notes against the notes floor, %d pairs\n", notesCount, pairs);
    UP_PrintPairs("Larknote8", f, n);
    std::printf("  goal: whole process and peak memory at most 1.3 and 1.15 times the floor\n");
    if (callgrind) UP_CallgrindPair("Larknote8", floor, notes, env, keep);

    if (startOnly) return 0;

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
        w.u_Tree->UP_SelectSeq(seq);
    QVector<double> selects;
    for (int i = 0; i < 20; ++i) {
        const int seq = big[i % big.size()];
        QElapsedTimer t;
        t.start();
        w.u_Tree->tvInfo->setCurrentItem(w.u_Tree->UF_ItemOf(seq)); // as a click on the entry does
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
