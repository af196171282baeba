// Opening a database while another connection writes it, a file that cannot
// be written, and a save on a full disk.
#include "core/AppInit.h"
#include "core/AppStart.h"
#include "core/MainDM.h"
#include "core/archive/SysFile.h"
#include "core/db/Database.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QFile>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

class TestDbOpen : public QObject, public TDbFixture {
    Q_OBJECT

    QString spurDb() const { return inst->file("data/Larkspur8.db"); }

private slots:
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    // The other program commits while this one opens: the open waits for the
    // lock instead of failing at its first read with "database is locked".
    void openWaitsForACommit() {
        std::atomic<bool> locked{false};
        QString writerError;
        std::thread writer([&] {
            try {
                TDatabase other;
                other.Open(spurDb(), UF_DbKey());
                other.ExecSQL("BEGIN EXCLUSIVE");
                other.ExecSQL("UPDATE pims_env SET s_value = s_value WHERE gbn = 0");
                locked = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                other.Commit();
            } catch (const EDbError& e) {
                writerError = e.Message;
                locked = true;
            }
        });
        while (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QString openError;
        TDatabase db;
        try {
            db.Open(spurDb(), UF_DbKey(), {"pims_env", "gbn = 0 AND base_code = 0"});
        } catch (const EDbError& e) {
            openError = e.Message;
        }
        writer.join();
        QCOMPARE(writerError, QString());
        QCOMPARE(openError, QString());
        QVERIFY(db.Connected());
    }

    // Root writes a 0444 file, so the read-only open is forced here; as
    // another user the file mode alone does it.
    void readOnlyFileIsToldAtStart() {
        TDatabase db;
        db.Open(spurDb(), UF_DbKey(), {}, TDatabase::TOpenMode::ReadOnly);
        QVERIFY(db.ReadOnly());
        {
            TScriptedUi ui;
            ui.expectError(QStringLiteral("읽기 전용 파일입니다"));
            UP_WarnReadOnly("Larkspur Diary 8", db);
            QCOMPARE(ui.texts(TUiRequest::Error),
                     QStringList{"읽기 전용 파일입니다: " + spurDb() +
                                 "\r\n변경한 내용은 저장되지 않습니다."});
        }
        // the writable file of the fixture says nothing
        QVERIFY(!dm->dbMain.ReadOnly());
        TScriptedUi quiet;
        UP_WarnReadOnly("Larkspur Diary 8", dm->dbMain);
        QVERIFY(quiet.shown.isEmpty());

        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(spurDb(), QFile::ReadOwner));
            TDatabase plain;
            plain.Open(spurDb(), UF_DbKey());
            QVERIFY(plain.ReadOnly());
        }
    }

    // A save that finds the disk full names it and the file, not an unknown
    // error; the database refuses it the way a full disk does.
    void saveOnFullDisk() {
        const QString pages = UF_Scalar(dm->dbMain, "PRAGMA page_count");
        dm->dbMain.ExecSQL("PRAGMA max_page_count = " + pages);
        TScriptedUi ui;
        ui.expectError(QStringLiteral("디스크 공간이 부족합니다"));
        const QString big = QString(20000, u'가');
        QCOMPARE(dm->UF_ExecSQL(nullptr, "INSERT INTO pims_schym ( ym, cont ) VALUES ( "
                                         "'2099-01', '" +
                                             big + "' )"),
                 0);
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_DbErrText});
        QVERIFY2(ui.shown.first().detail.contains("디스크 공간이 부족합니다: " + spurDb()),
                 qPrintable(ui.shown.first().detail));
    }

    // The kernel's own "no space" (the full device) in the words of the message.
    void writeOnFullDevice() {
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fd < 0) QSKIP("no /dev/full here");
        int err = 0;
        const QByteArray data(4096, 'x');
        QVERIFY(!UF_WriteAll(fd, data.constData(), data.size(), err));
        ::close(fd);
        QCOMPARE(err, ENOSPC);
        QCOMPARE(UF_IoErrorText(err, "/dev/full"), QString("디스크 공간이 부족합니다: /dev/full"));
    }
};

QTEST_MAIN(TestDbOpen)
#include "test_dbopen.moc"
