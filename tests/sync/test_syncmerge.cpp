// The merge rules of a conflict: no text of either side is lost.
#include "sync/SyncMerge.h"
#include "tests/common/TestEnv.h"

#include <QTest>

// Each case checks that text from both sides survives, in UF_UnionLines row by row and in one
// direct UF_MergeFields case.
class TestSyncMerge : public QObject {
    Q_OBJECT
private slots:
    void unionOfLines_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("merged");
        // Identical texts merge to themselves, with no line doubled.
        QTest::newRow("same") << "가\r\n나"
                              << "가\r\n나"
                              << "가\r\n나";
        QTest::newRow("local empty") << ""
                                     << "가"
                                     << "가";
        QTest::newRow("remote empty") << "가"
                                      << ""
                                      << "가";
        // The shared line 가 appears once, then local's 나, then remote's 다, which the local text
        // lacks.
        QTest::newRow("both added") << "가\r\n나"
                                    << "가\r\n다"
                                    << "가\r\n나\r\n다";
        // Local order stays (가, 나). Remote's 가 is already present, so only 다 is appended, joined
        // with the bare LF the inputs use.
        QTest::newRow("lf text keeps lf") << "가\n나"
                                          << "다\n가"
                                          << "가\n나\n다";
        // whole lines: a line that holds another is not the same line
        QTest::newRow("prefix is other line") << "회의"
                                              << "회의 10시"
                                              << "회의\r\n회의 10시";
        // The empty piece after local's trailing CRLF is not kept as a line: 가\r\n plus 나 gives
        // 가\r\n나 with a single break.
        QTest::newRow("trailing break") << "가\r\n"
                                        << "나"
                                        << "가\r\n나";
    }
    void unionOfLines() {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(QString, merged);
        QCOMPARE(UF_UnionLines(local, remote), merged);
    }

    void fieldsBothChangedKeepRemoteInNote() {
        QString note;
        // Each triple is the field name, the local value and the remote value. 이메일 takes the
        // remote value because local is empty, and 회사 keeps local when remote is empty. 전화1
        // differs on both sides, so local wins and the remote value goes into the note.
        const QList<QString> out = UF_MergeFields(
            {{QStringLiteral("전화1"), QStringLiteral("010-1111"), QStringLiteral("010-2222")},
             {QStringLiteral("이메일"), QString(), QStringLiteral("a@b.kr")},
             {QStringLiteral("회사"), QStringLiteral("다람쥐"), QString()},
             {QStringLiteral("이름"), QStringLiteral("홍길동"), QStringLiteral("홍길동")}},
            QStringLiteral("오래된 메모\r\n내 메모"), QStringLiteral("오래된 메모\r\n그쪽 메모"),
            note);
        QCOMPARE(out, (QList<QString>{QStringLiteral("010-1111"), QStringLiteral("a@b.kr"),
                                      QStringLiteral("다람쥐"), QStringLiteral("홍길동")}));
        // The two notes are merged as a union of lines, and then the losing remote field is added
        // as a "[서버] name: value" line.
        QCOMPARE(note,
                 QStringLiteral("오래된 메모\r\n내 메모\r\n그쪽 메모\r\n[서버] 전화1: 010-2222"));

        // merging the merged note again adds nothing (both sides converge)
        QString again;
        UF_MergeFields(
            {{QStringLiteral("전화1"), QStringLiteral("010-1111"), QStringLiteral("010-2222")}},
            note, note, again);
        QCOMPARE(again, note);
    }
};

QTEST_MAIN(TestSyncMerge)
#include "test_syncmerge.moc"
