// The notes' storage and tree rules, without a window.
#include "core/db/DbError.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NotePics.h"
#include "rtf/Rtf.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tests/notes/NotesFixture.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <zlib.h>

using namespace notes;

class TestNoteStore : public QObject, public TNotesFixture {
    Q_OBJECT

    void entry(int seq, int up, const QString& ttl, bool folder = false) {
        sql(QStringLiteral("INSERT INTO info_cont (seq, up_seq, ttl, ww, gbn_yn) VALUES "
                           "(%1, %2, '%3', '0', '%4')")
                .arg(seq)
                .arg(up)
                .arg(ttl, folder ? "1" : "0"));
    }
    void body(int seq, const QByteArray& stored) {
        TQuery q(&dm->dbMain);
        q.SQL = {"UPDATE info_cont SET cont = :c WHERE seq = :s"};
        q.SetParam("c", stored);
        q.SetParam("s", seq);
        q.ExecSQL();
    }
    static QByteArray rtfOf(const QString& text) {
        QTextDocument d;
        d.setPlainText(text);
        return UF_WriteRtf(&d);
    }
    static QString shown(const QVariant& stored) {
        QTextDocument d;
        UP_LoadBody(stored, &d);
        return d.toPlainText();
    }
    // Parent of each entry as the database holds it.
    QString parents() {
        TQuery q(&dm->dbMain);
        q.SQL = {"SELECT seq, up_seq FROM info_cont ORDER BY seq"};
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString() + ">" + q.Fields(1).AsString();
        return out.join(' ');
    }

private slots:
    void init() { UP_OpenNotes(); }
    void cleanup() { UP_CloseNotes(); }

    // An empty body is NULL; any other is one zlib stream of its RTF.
    void bodyStoredCompressed() {
        QTextDocument empty;
        QVERIFY(UF_BodyValue(&empty).isNull());
        QTextDocument d;
        QTextCursor c(&d);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("한글 본문 "), bold);
        c.insertText(QStringLiteral("plain"));
        const QByteArray stored = UF_BodyValue(&d).toByteArray();
        QVERIFY(!stored.isEmpty());
        // a standard RFC 1950 stream: zlib's own uncompress reads it
        QByteArray plain(1 << 20, Qt::Uninitialized);
        uLongf size = uLongf(plain.size());
        QCOMPARE(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                            reinterpret_cast<const Bytef*>(stored.constData()),
                            uLong(stored.size())),
                 Z_OK);
        plain.truncate(qsizetype(size));
        QVERIFY(plain.startsWith("{\\rtf"));
        QCOMPARE(plain, UF_WriteRtf(&d));
        QTextDocument back;
        UP_LoadBody(stored, &back);
        QCOMPARE(back.toPlainText(), d.toPlainText());
        QTextCursor at(&back);
        at.setPosition(1);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    }

    // Values that do not inflate are read as they are stored.
    void bodyFallbacks_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain RTF") << rtfOf(QStringLiteral("압축 안 된 서식 본문"))
                                   << QStringLiteral("압축 안 된 서식 본문");
        QTest::newRow("UTF-8 text")
            << QStringLiteral("그냥 글자").toUtf8() << QStringLiteral("그냥 글자");
        QTest::newRow("code page 949 text")
            << Cp949::encode(QStringLiteral("옛 글자")) << QStringLiteral("옛 글자");
        bool ok = false;
        const QByteArray whole = UF_Deflate(rtfOf(QStringLiteral("잘린 본문")), &ok);
        // a cut-off stream is not a stream: its bytes are shown, nothing crashes
        QTest::newRow("cut-off stream")
            << whole.left(whole.size() - 4) << Cp949::decode(whole.left(whole.size() - 4));
    }
    void bodyFallbacks() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QCOMPARE(shown(stored).trimmed(), text.trimmed());
        QVERIFY(shown(QVariant()).isEmpty());
    }

    void passwordRow() {
        QVERIFY(dm->UF_GetBaseValue(nullptr).isEmpty());
        QVERIFY(dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret("it's 암호")));
        QCOMPARE(dm->UF_GetBaseValue(nullptr), QStringLiteral("it's 암호"));
        QVERIFY(dm->UF_ChgBaseValue(nullptr, QString()));
        QVERIFY(dm->UF_GetBaseValue(nullptr).isEmpty());
        QVERIFY(UF_CheckLogin()); // no password: no login window
        // without row 1 the password cannot be set, and nothing is shown
        sql("DELETE FROM info_env WHERE gbn = 1");
        TScriptedUi ui;
        QVERIFY(!dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret("x")));
        QVERIFY(ui.shown.isEmpty());
    }

    void getMaxAndBuckets() {
        QCOMPARE(dm->UF_GetMax(nullptr, "info_cont", "seq", QString()), 0);
        entry(7, 0, "a");
        entry(3, 0, "b");
        QCOMPARE(dm->UF_GetMax(nullptr, "info_cont", "seq", QString()), 7);
        QCOMPARE(dm->UF_GetMax(nullptr, "info_cont", "seq", "up_seq = 9"), 0);
        QCOMPARE(UF_NoteBucket(1), QString("300"));
        QCOMPARE(UF_NoteBucket(299), QString("300"));
        QCOMPARE(UF_NoteBucket(300), QString("600"));
        QCOMPARE(UF_NotePicNumber(12, "12_10.thumb"), 10);
        QCOMPARE(UF_NotePicNumber(12, "12_x.thumb"), 0);
    }

    void siblingsByTitle() {
        entry(1, 0, "b");
        entry(2, 0, "a");
        entry(3, 0, "C");
        entry(4, 1, "z");
        entry(5, 1, "y");
        entry(6, 99, "orphan"); // its parent is gone: shown at the top
        TNoteList list(dm.get());
        list.UP_Open();
        QCOMPARE(list.UF_Children(0), (QList<int>{2, 1, 3, 6}));
        QCOMPARE(list.qrList->FieldIndex("cont"), -1); // bodies are read one at a time
        QCOMPARE(list.UF_Children(1), (QList<int>{5, 4}));
        QCOMPARE(list.u_Seq, 6);
        // a renamed entry takes its new place
        list.qrList->MoveTo(list.UF_RowOf(2));
        list.qrList->Edit();
        list.qrList->FieldByName("ttl").SetValue("d");
        list.qrList->Post();
        QCOMPARE(list.UF_Children(0), (QList<int>{1, 3, 2, 6}));
    }

    // A folder's rows are read when first needed; entries added, moved or
    // deleted before that, saved or not, are neither lost nor read twice.
    void foldersReadWhenNeeded() {
        entry(1, 0, "a", true);
        entry(2, 1, "a1");
        entry(3, 0, "b", true);
        entry(4, 3, "b1", true);
        entry(5, 4, "b11");
        entry(6, 0, "c", true);
        entry(7, 6, "c1");
        TNoteList list(dm.get());
        list.UP_Open();
        QCOMPARE(list.qrList->RecordCount(), 3); // the top level only
        QCOMPARE(list.UF_Count(), 7);
        QVERIFY(list.UF_HasChildren(3) && list.UF_HasChildren(4) && !list.UF_HasChildren(7));
        QCOMPARE(list.UF_ParentOf(5), 4);
        QVERIFY(!list.UF_CanMove(3, 5)); // into its own subtree, though not read yet
        // a child added to a folder not read yet, and an entry moved into another
        QCOMPARE(list.UP_Append(1), 8);
        QVERIFY(list.UP_Move(8, 6));
        QCOMPARE(list.UF_TitleOf(7), QStringLiteral("c1"));
        list.UP_Apply();
        QCOMPARE(list.UF_Children(6), (QList<int>{8, 7})); // "<제목…" sorts before "c1"
        QCOMPARE(list.UF_Children(1), QList<int>{2});
        // deleting a folder takes the rows below it that were never read
        list.UP_Delete(3);
        QCOMPARE(list.UF_Count(), 5);
        list.UP_Apply();
        QCOMPARE(parents(), QString("1>0 2>1 6>0 7>6 8>6"));
        list.UP_LoadAll();
        QCOMPARE(list.qrList->RecordCount(), 5);
        QCOMPARE(list.UF_Count(), 5);
    }

    // What the open reads about parents without reading every entry: entries
    // of missing parents (below, between and above the keys that exist, a
    // negative one too) join the top level; a folder deep in the tree is no
    // missing parent; the count takes every entry.
    void parentsReadAtOpen() {
        entry(1, 0, "a", true);
        entry(2, 1, "a1", true);
        entry(3, 2, "a11", true);
        entry(4, 3, "a111");
        entry(10, -5, "s1");
        entry(11, 7, "s2");
        entry(12, 7, "s3");
        entry(13, 500, "s4", true);
        entry(14, 13, "s41");
        TNoteList list(dm.get());
        list.UP_Open();
        QCOMPARE(list.UF_Count(), 9);
        QCOMPARE(list.UF_Children(0), (QList<int>{1, 10, 11, 12, 13}));
        QVERIFY(list.UF_HasChildren(1) && list.UF_HasChildren(13) && !list.UF_HasChildren(10));
        QCOMPARE(list.UF_Children(3), QList<int>{4});
        QCOMPARE(list.UF_Children(13), QList<int>{14});
        // added and deleted, saved and opened again
        QCOMPARE(list.UP_Append(3), 15);
        list.UP_Delete(13);
        QCOMPARE(list.UF_Count(), 8);
        list.UP_Apply();
        list.UP_Open();
        QCOMPARE(list.UF_Count(), 8);
        QCOMPARE(list.UF_Children(0), (QList<int>{1, 10, 11, 12}));
        QCOMPARE(list.UF_Children(3).size(), 2);
    }

    // The keys of entries without a row are read only when needed, and then
    // agree with what was saved before: counts, child flags, the top level.
    void shapeReadAfterSaving() {
        entry(1, 0, "a", true);
        entry(2, 1, "a1");
        entry(3, 1, "a2", true);
        entry(4, 3, "a21");
        entry(5, 99, "s"); // its parent is gone
        TNoteList list(dm.get());
        list.UP_Open();
        QCOMPARE(list.UF_Count(), 5);
        QCOMPARE(list.UF_Children(0), (QList<int>{1, 5}));
        QVERIFY(list.UF_HasChildren(1) && !list.UF_HasChildren(5));
        QCOMPARE(list.UP_Append(0), 6);
        list.UP_Delete(5);
        list.UP_Apply();
        QCOMPARE(list.UF_Count(), 5);
        QCOMPARE(list.UF_ParentOf(4), 3); // reads the keys now
        QCOMPARE(list.UF_Count(), 5);
        QCOMPARE(list.UF_Children(0), (QList<int>{6, 1})); // "<제목…" sorts first
        QCOMPARE(list.UF_Subtree(1), (QList<int>{1, 2, 3, 4}));
        QVERIFY(list.UF_HasChildren(3) && !list.UF_HasChildren(6));
    }

    void moveRules() {
        entry(1, 0, "folder", true);
        entry(2, 1, "child", true);
        entry(3, 2, "grandchild");
        entry(4, 0, "other", true);
        TNoteList list(dm.get());
        list.UP_Open();
        QVERIFY(!list.UF_CanMove(1, 1));
        QVERIFY(!list.UF_CanMove(1, 2));
        QVERIFY(!list.UF_CanMove(1, 3));
        QVERIFY(!list.UP_Move(1, 3));
        QVERIFY(!list.UF_Pending());
        // the folder goes with everything below it
        QVERIFY(list.UP_Move(1, 4));
        QCOMPARE(list.UF_Subtree(4), (QList<int>{4, 1, 2, 3}));
        QVERIFY(list.UP_Move(3, 0));
        QCOMPARE(list.UF_Children(0), (QList<int>{3, 4})); // "grandchild" before "other"
        list.UP_Apply();
        QCOMPARE(parents(), QString("1>4 2>1 3>0 4>0"));
        QVERIFY(!list.UF_Pending());
    }

    void copyTakesNewKeys() {
        entry(1, 0, "folder", true);
        entry(2, 1, "note");
        entry(3, 1, "sub", true);
        entry(4, 3, "deep");
        entry(9, 0, "target", true);
        bool ok = false;
        body(2, UF_Deflate(rtfOf("본문 둘"), &ok));
        TNoteList list(dm.get());
        list.UP_Open();
        QVERIFY(list.UP_Copy(1, 3) == 0); // not into itself
        const int copy = list.UP_Copy(1, 9);
        QCOMPARE(copy, 10);
        QCOMPARE(list.UF_Subtree(9).size(), 5);
        QCOMPARE(list.UF_Children(9), QList<int>{10});
        list.UP_Apply();
        // the original stays; the copies have keys 10.. under the copied structure
        QCOMPARE(parents(), QString("1>0 2>1 3>1 4>3 9>0 10>9 11>10 12>10 13>12"));
        QCOMPARE(scalar("SELECT ttl FROM info_cont WHERE seq = 13"), QString("deep"));
        QCOMPARE(scalar("SELECT gbn_yn FROM info_cont WHERE seq = 12"), QString("1"));
        QCOMPARE(shown(list.UF_Body(11)).trimmed(), QString("본문 둘"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM info_cont WHERE cont IS NOT NULL"), QString("2"));
    }

    void newEntriesCachedUntilSaved() {
        entry(1, 0, "a");
        TNoteList list(dm.get());
        list.UP_Open();
        const int seq = list.UP_Append(1);
        QCOMPARE(seq, 2);
        QCOMPARE(list.UF_TitleOf(2), QStringLiteral("<제목을 입력하세요!>"));
        list.UP_SetBody(2, UF_PackRtf(rtfOf("새 글")));
        QVERIFY(list.UF_Pending());
        QCOMPARE(scalar("SELECT COUNT(*) FROM info_cont"), QString("1"));
        // a re-read drops what was not saved
        list.UP_Open();
        QCOMPARE(list.qrList->RecordCount(), 1);
        QVERIFY(!list.UF_Pending());
        list.UP_Append(0);
        list.UP_SetBody(2, UF_PackRtf(rtfOf("새 글")));
        UP_SetNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
        list.UP_Apply();
        QCOMPARE(scalar("SELECT up_seq FROM info_cont WHERE seq = 2"), QString("0"));
        QCOMPARE(shown(list.UF_Body(2)).trimmed(), QString("새 글"));
        QCOMPARE(scalar("SELECT s_value FROM info_env WHERE gbn = 0"),
                 QString("2026-03-04 05:06:07.089"));
    }

    // A refused save rolls back the stamp too and keeps every change for the next try.
    void refusedSaveKeepsCache() {
        entry(1, 0, "a");
        sql("CREATE TRIGGER refuse BEFORE INSERT ON info_cont BEGIN SELECT "
            "RAISE(ABORT,'refused'); END");
        TNoteList list(dm.get());
        list.UP_Open();
        const QString stamp = scalar("SELECT s_value FROM info_env WHERE gbn = 0");
        list.UP_Append(0);
        list.UP_SetBody(1, UF_PackRtf(rtfOf("고친 본문")));
        QVERIFY_THROWS_EXCEPTION(EDbError, list.UP_Apply());
        QVERIFY(list.UF_Pending());
        QCOMPARE(scalar("SELECT s_value FROM info_env WHERE gbn = 0"), stamp);
        QCOMPARE(scalar("SELECT cont IS NULL FROM info_cont WHERE seq = 1"), QString("1"));
        sql("DROP TRIGGER refuse");
        list.UP_Apply();
        QCOMPARE(scalar("SELECT COUNT(*) FROM info_cont"), QString("2"));
        QCOMPARE(shown(list.UF_Body(1)).trimmed(), QString("고친 본문"));
    }

    void deleteTakesSubtree() {
        entry(1, 0, "folder", true);
        entry(2, 1, "child");
        entry(3, 2, "grandchild");
        entry(4, 0, "other");
        TNoteList list(dm.get());
        list.UP_Open();
        list.UP_Delete(1);
        QCOMPARE(list.UF_Children(0), QList<int>{4});
        list.UP_Apply();
        QCOMPARE(parents(), QString("4>0"));
        // a new entry deleted before saving leaves nothing behind
        list.UP_Append(0);
        list.UP_Delete(5);
        QVERIFY(!list.UF_Pending());
    }
};

QTEST_MAIN(TestNoteStore)
#include "test_notestore.moc"
