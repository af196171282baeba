// The account dialog, the menu command with its progress dialog, cancel,
// and Larkspur8 --sync, against the Radicale of the fixture.
#include "core/lib/IniFile.h"
#include "sync/SyncCli.h"
#include "sync/SyncDlg.h"
#include "sync/SyncState.h"
#include "tests/common/ScriptedUi.h"
#include "tests/sync/SyncSides.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUuid>

namespace {

// Rewinds first because the command has written to the file and left the position at its end.
// Reads the whole file in 4 KB chunks and decodes it as UTF-8.
QString readAll(FILE* AFile) {
    std::rewind(AFile);
    QByteArray b;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, AFile)) > 0;)
        b.append(buf, static_cast<qsizetype>(n));
    return QString::fromUtf8(b);
}

// Waits for the progress dialog to close itself.
int runToEnd(QDialog* ADialog) {
    // Polls every 20 ms through qWait so the event loop keeps running and the sync can progress.
    // It never returns if the dialog stays open.
    while (ADialog->isVisible())
        QTest::qWait(20);
    return ADialog->result();
}

// The installation's own anniversary lines are left out of the counts here.
void clearAnnivs(TdmMain& ADM) {
    // With the anniversary text emptied, the only items to send are the rows a test inserts. This
    // keeps counts such as "보냄 1건" exact.
    UP_Exec(ADM, QStringLiteral("UPDATE pims_hday SET cont = '', cont_leap = ''"));
}

void saveAccount(TdmMain& ADM, const TSyncAccount& AAccount) {
    TSyncSettings s;
    s.Account = AAccount;
    TSecretStore where;
    QString error;
    QVERIFY2(UF_SaveSyncSettings(ADM.dbMain, s, where, error), qPrintable(error));
    // The keyring is disabled in initTestCase, so the save must report that the password went to
    // the database.
    QCOMPARE(where, TSecretStore::Database);
}

} // namespace

class TestSyncUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(RadicaleServer::port() > 0, "radicale fixture not running");
        // no desktop keyring in the tests: the database keeps the password
        UP_SetKeyringEnabled(false);
    }

    // Discovery fills the choices; leaving saves, and says where the password went.
    void accountDialogFindsAndSaves() {
        TDbFixture fx;
        fx.UP_OpenDb();
        const TSyncAccount acc = UF_FreshAccount();
        TScriptedUi ui;
        {
            TdlgSyncAccount dlg(fx.dm->dbMain);
            QCOMPARE(dlg.spnInterval->value(), 0); // no timer unless asked
            dlg.edServer->setText(acc.Server.toString());
            dlg.edUser->setText(acc.User);
            dlg.edPassword->setText(QStringLiteral("wrong"));
            // The first Find uses a bad password. The status must start with the wrong-credentials
            // message and also carry the HTTP status 401.
            dlg.btnFind->click();
            QVERIFY2(dlg.lbStatus->text().startsWith(
                         QStringLiteral("사용자 이름이나 암호가 맞지 않습니다.")),
                     qPrintable(dlg.lbStatus->text()));
            QVERIFY(dlg.lbStatus->text().contains(QStringLiteral("401")));
            dlg.edPassword->setText(acc.Password);
            dlg.btnFind->click();
            const int cal = dlg.cbxCalendar->findData(acc.CalendarHref);
            const int book = dlg.cbxAddressbook->findData(acc.AddressbookHref);
            // Index 0 is not either collection, so both found entries must sit above it. Discovery
            // also keeps the address book out of the calendar list.
            QVERIFY(cal > 0);
            QVERIFY(book > 0);
            QCOMPARE(dlg.cbxCalendar->findData(acc.AddressbookHref), -1);
            dlg.cbxCalendar->setCurrentIndex(cal);
            dlg.cbxAddressbook->setCurrentIndex(book);
            dlg.spnInterval->setValue(15);
            // Queued before the click because the message box is modal and the scripted UI answers
            // it when it appears.
            ui.expectInfo(
                QStringLiteral("키링을 찾지 못해 암호를 암호화된 데이터베이스에 보관합니다."));
            dlg.btnClose->click(); // the leave step saves what was typed
            QVERIFY(!dlg.isVisible());
        }
        const TSyncSettings s = UF_LoadSyncSettings(fx.dm->dbMain);
        QCOMPARE(s.Account.Server, acc.Server);
        QCOMPARE(s.Account.User, acc.User);
        QCOMPARE(s.Account.Password, acc.Password);
        QCOMPARE(s.Account.CalendarHref, acc.CalendarHref);
        QCOMPARE(s.Account.AddressbookHref, acc.AddressbookHref);
        QCOMPARE(s.IntervalMinutes, 15);
        // the password is not in the settings file
        QFile ini(UF_UserIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The password must only be in the database; the user ini file is searched for its bytes.
        QVERIFY(!ini.readAll().contains(acc.Password.toUtf8()));
    }

    // A save the database refuses: every way out of the dialog shows why and
    // asks; answered no, it stays with what was typed; once the database takes
    // it, leaving saves.
    void accountDialogKeepsTextWhenSaveRefused_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("close button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
        QTest::newRow("Alt+X") << 3;
    }
    void accountDialogKeepsTextWhenSaveRefused() {
        QFETCH(int, way);
        TDbFixture fx;
        fx.UP_OpenDb();
        // The sync tables must exist before triggers can be created on sync_secret.
        TSyncState::UP_EnsureTables(fx.dm->dbMain);
        // These triggers abort every INSERT and UPDATE on sync_secret, so saving the password
        // fails whichever statement the save uses.
        for (const char* op : {"INSERT", "UPDATE"})
            UP_Exec(*fx.dm, QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON sync_secret "
                                           "BEGIN SELECT RAISE(ABORT,'refused'); END")
                                .arg(QLatin1String(op)));
        const TSyncAccount acc = UF_FreshAccount();
        TScriptedUi ui;
        TdlgSyncAccount dlg(fx.dm->dbMain);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.edServer->setText(acc.Server.toString());
        dlg.edUser->setText(acc.User);
        dlg.edPassword->setText(acc.Password);
        // The four cases match the data rows, and each must lead to the same save-on-leave step.
        auto leave = [&] {
            switch (way) {
            case 0:
                dlg.btnClose->click();
                break;
            case 1:
                QTest::keyClick(dlg.edUser, Qt::Key_Escape);
                break;
            case 2:
                dlg.close();
                break;
            default:
                QTest::keyClick(dlg.btnFind, Qt::Key_X, Qt::AltModifier);
                break;
            }
        };
        // Both modal boxes are scripted before leave(): the error, then the question, answered no.
        ui.expectError(QStringLiteral("암호를 저장하지 못했습니다."));
        ui.answerNo(); // not to leave without saving
        leave();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.edServer->text(), acc.Server.toString());
        QCOMPARE(dlg.edUser->text(), acc.User);
        QCOMPARE(dlg.edPassword->text(), acc.Password);
        // The refused save left no account behind, not even its non-secret fields.
        QVERIFY(UF_LoadSyncSettings(fx.dm->dbMain).Account.User.isEmpty());

        // Once the triggers are dropped, the same way out must save and close.
        for (const char* op : {"INSERT", "UPDATE"})
            UP_Exec(*fx.dm, QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(op)));
        ui.expectInfo(QStringLiteral("키링을 찾지 못해"));
        leave();
        QVERIFY(!dlg.isVisible());
        const TSyncSettings s = UF_LoadSyncSettings(fx.dm->dbMain);
        QCOMPARE(s.Account.User, acc.User);
        QCOMPARE(s.Account.Password, acc.Password);
    }

    // The menu command: progress dialog, summary box, status text; a failure
    // shows the server's detail.
    void menuCommandReportsAndRecords() {
        TDbFixture fx;
        fx.UP_OpenDb();
        TSyncAccount acc = UF_FreshAccount();
        clearAnnivs(*fx.dm);
        UP_Exec(*fx.dm, QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) "
                                       "VALUES ( '2026-05-05', '어린이날 소풍', 16777215 )"));
        // Only the single sch row is pending, so the summary must read 보냄 1건, 받음 0건.
        saveAccount(*fx.dm, acc);
        {
            TScriptedUi ui;
            // The progress dialog is modal. runToEnd waits until it closes itself and then returns
            // its result.
            ui.onModal(runToEnd);
            ui.expectInfo(QStringLiteral("보냄 1건, 받음 0건"));
            // UF_CmdSync returns false here and in the failing run below alike.
            QVERIFY(!UF_CmdSync(nullptr, fx.dm->dbMain, false));
        }
        QVERIFY2(UF_LastSyncText().contains(QStringLiteral("성공")), qPrintable(UF_LastSyncText()));

        // With a bad password, the error box must show HTTP 401 and the last-sync status must
        // record the failure with the server's detail.
        acc.Password = QStringLiteral("wrong");
        saveAccount(*fx.dm, acc);
        {
            TScriptedUi ui;
            ui.onModal(runToEnd);
            ui.expectError(QStringLiteral("HTTP 401"));
            QVERIFY(!UF_CmdSync(nullptr, fx.dm->dbMain, true));
        }
        QVERIFY(UF_LastSyncText().contains(QStringLiteral("실패")));
        QVERIFY(UF_LastSyncText().contains(QStringLiteral("암호가 맞지 않습니다")));
    }

    // Cancelled after the first item, the next sync finishes the rest once.
    void cancelStopsAndTheNextSyncFinishes() {
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(false), b(false);
        TdmMain& dm = a.open();
        clearAnnivs(dm);
        for (int i = 1; i <= 8; ++i)
            UP_Exec(dm, QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) VALUES "
                                       "( '2026-06-0%1', '할 일 %1', 16777215 )")
                            .arg(i));
        TSyncSummary cut;
        {
            TSyncRunner run(dm, acc);
            // Cancelling from the first progress report stops the run after exactly one item, so
            // cut.Sent is 1.
            run.OnProgress = [&](const TSyncSummary&) { run.UP_Cancel(); };
            cut = run.UF_Run();
        }
        a.close();
        QCOMPARE(cut.Error, QStringLiteral("동기화를 취소하였습니다."));
        QCOMPARE(cut.Sent, 1);
        const TSyncSummary rest = UF_SyncSide(a, acc);
        QVERIFY2(rest.Ok(), qPrintable(rest.UF_Text()));
        // 8 rows minus the 1 already sent gives 7, and none is sent twice. B then receives all 8,
        // one per day.
        QCOMPARE(rest.Sent, 7);
        const TSyncSummary down = UF_SyncSide(b, acc);
        QCOMPARE(down.Received, 8);
        QCOMPARE(UF_Days(b.open()).size(), 8);
        b.close();
    }

    void commandLine() {
        TDbFixture fx;
        fx.UP_OpenDb();
        // A fresh UUID makes the guard name unique to this run.
        const QString guard = QStringLiteral("lark-sync-test-") + QUuid::createUuid().toString();
        auto run = [&](const QStringList& AArgs, QString& AOut, QString& AErr) {
            // Temporary files take the command's input and output so they can be read back after
            // it returns.
            FILE* in = std::tmpfile();
            FILE* out = std::tmpfile();
            FILE* err = std::tmpfile();
            const int rc = UF_RunSyncCommand(AArgs, guard, in, out, err, {});
            AOut = readAll(out);
            AErr = readAll(err);
            std::fclose(in);
            std::fclose(out);
            std::fclose(err);
            return rc;
        };
        QString out, err;
        // An extra argument is a usage error: exit code 1 with the usage text on err.
        QCOMPARE(run({QStringLiteral("--sync"), QStringLiteral("x")}, out, err), 1);
        QVERIFY(err.contains(QStringLiteral("사용법")));
        // The test drops its own TdmMain before each run of the command. With no saved settings
        // the command fails with code 1.
        fx.dm.reset();
        QCOMPARE(run({QStringLiteral("--sync")}, out, err), 1);
        QVERIFY2(err.contains(QStringLiteral("동기화 설정이 없습니다")), qPrintable(err));

        const TSyncAccount acc = UF_FreshAccount();
        fx.dm = std::make_unique<TdmMain>();
        clearAnnivs(*fx.dm);
        addContactRow(*fx.dm);
        saveAccount(*fx.dm, acc);
        fx.dm.reset();
        // With the anniversaries cleared, only the one contact row is sent, which gives exit code
        // 0 and "보냄 1건" on out.
        QCOMPARE(run({QStringLiteral("--sync")}, out, err), 0);
        QVERIFY2(out.startsWith(QStringLiteral("보냄 1건, 받음 0건")), qPrintable(out + err));

        fx.dm = std::make_unique<TdmMain>();
        TSyncAccount wrong = acc;
        wrong.Password = QStringLiteral("wrong");
        saveAccount(*fx.dm, wrong);
        fx.dm.reset();
        // With a bad password the exit code is 1, and err carries both the wrong-credentials
        // message and HTTP 401.
        QCOMPARE(run({QStringLiteral("--sync")}, out, err), 1);
        QVERIFY(err.contains(QStringLiteral("사용자 이름이나 암호가 맞지 않습니다.")));
        QVERIFY(err.contains(QStringLiteral("HTTP 401")));
    }

private:
    static void addContactRow(TdmMain& ADM) {
        UP_Exec(ADM, QStringLiteral("INSERT INTO pims_addr ( seq, nm, sex, tel1 ) VALUES "
                                    "( 1, '박보검', '남자', '010-5555-0000' )"));
    }
};

QTEST_MAIN(TestSyncUi)
#include "test_syncui.moc"
