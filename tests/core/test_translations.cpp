/*
 * Checks that the Korean translations take over Qt's own strings and that the locale is prepared
 * before the application object starts. The first test installs the translations, then reads
 * strings back through QCoreApplication::translate and the file icon provider. The second test is
 * data-driven: each row sets LC_ALL, LC_TIME and LANG, calls UF_PrepareKoreanLocale and keeps the
 * LC_TIME it leaves. The environment is put back before the comparison, so a failing row cannot
 * leak its variables into the next rows.
 */
#include "core/Translations.h"
#include "tests/common/TestEnv.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // Qt's dialogs speak Korean, also where Qt's own translation has a gap
    // (the file dialog's type column), and Korean is the default locale.
    void dialogsSpeakKorean() {
        QVERIFY(UF_InstallKoreanTranslations());
        QCOMPARE(QLocale().language(), QLocale::Korean);
        QAbstractFileIconProvider icons;
        // The temporary directory is a folder, so the provider reports its folder type; the Korean
        // word shows that the gap in Qt's own translation is filled.
        QCOMPARE(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("폴더"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("저장(&S)"));
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"),
                 QStringLiteral("드라이브"));
        // what is not ours passes on untouched
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Something"),
                 QStringLiteral("Something"));
    }

    // The system locale Qt's file dialog dates follow becomes Korean before
    // the application object reads it, unless the environment fixes it.
    void systemLocaleBeforeStart_data() {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("lang");
        // An empty expected value means LC_TIME must stay as the row set it; in both such rows
        // that is unset.
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain C") << QByteArray() << QByteArray() << QByteArray("C.UTF-8")
                                 << QByteArray("ko_KR.UTF-8");
        QTest::newRow("English dates") << QByteArray() << QByteArray("en_US.UTF-8")
                                       << QByteArray("ko_KR.UTF-8") << QByteArray("ko_KR.UTF-8");
        QTest::newRow("Korean already")
            << QByteArray() << QByteArray() << QByteArray("ko_KR.eucKR") << QByteArray();
        QTest::newRow("everything fixed")
            << QByteArray("C.UTF-8") << QByteArray() << QByteArray("C") << QByteArray();
    }
    void systemLocaleBeforeStart() {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, expected);
        const QByteArray keep[] = {qgetenv("LC_ALL"), qgetenv("LC_TIME"), qgetenv("LANG")};
        const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
        const QByteArray set[] = {all, time, lang};
        // An empty entry unsets the variable, so a value inherited from the shell cannot decide
        // the row.
        for (int i = 0; i < 3; ++i)
            set[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], set[i]);
        int argc = 3;
        // The function returns a reference to its argument; comparing addresses shows it hands
        // back the same argc.
        QCOMPARE(&UF_PrepareKoreanLocale(argc), &argc);
        // Read before the restore below overwrites LC_TIME.
        const QByteArray now = qgetenv("LC_TIME");
        for (int i = 0; i < 3; ++i)
            keep[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], keep[i]);
        QCOMPARE(now, expected.isEmpty() ? time : expected);
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
