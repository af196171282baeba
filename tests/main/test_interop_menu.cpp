// iCalendar and vCard from the windows: the main window's tool menu imports
// a calendar and the board shows it at once; the address book exports the
// contacts it found, and imports cards into its list.
#include "calendar/QelCalendar.h"
#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "main/MainFrm.h"
#include "main/SchBoard.h"
#include "modules/addr/AddrFrm.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Matches the visible text exactly and returns nullptr when no entry matches, so the caller's
// QVERIFY fails instead of dereferencing null.
QAction* action(QMenu* AMenu, const QString& AText) {
    for (QAction* a : AMenu->actions())
        if (a->text() == AText) return a;
    return nullptr;
}
} // namespace

class TestInteropMenu : public QObject, public TDbFixture {
    Q_OBJECT
    QTemporaryDir out;

private slots:
    void init() {
        UP_OpenDb();
        // The fixed clock puts the board in May 2026, which decides the period the export proposes
        // below.
        UP_SetNow(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    void mainMenuImportShowsOnTheBoard() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        QAction* imp = w.MenuItem(QStringLiteral("itmIcsImport"));
        QVERIFY(imp && imp->isEnabled());
        QVERIFY(w.MenuItem(QStringLiteral("itmIcsExport")));
        // The scripted open dialog returns the fixture file, and the info text expected next
        // reports the one entry the import skips.
        ui.chooseOpenFile(QStringLiteral(LARK_INTEROP_FIXTURES "webcal.ics"));
        ui.expectInfo(QStringLiteral("건너뜀 1건"));
        imp->trigger();
        // The board refreshes straight after the import, so the event reaches the day's Text3
        // without a reload.
        QCOMPARE(w.tsMain->qelCalMain->GetData(QDate(2026, 5, 2)).Text3.trimmed(),
                 QStringLiteral("제주 여행"));

        const QString file = out.filePath(QStringLiteral("board.ics"));
        ui.answerNo(); // a period, not everything
        // Accepts the period dialog with its proposed month and rejects any other modal, so an
        // unexpected dialog ends the export.
        ui.onModal([](QDialog* d) {
            auto* period = qobject_cast<TdlgGetDate*>(d);
            if (!period) return int(QDialog::Rejected);
            period->btnOKClick(); // the proposed period: the current month
            return d->result();
        });
        ui.chooseSaveFile(file);
        ui.expectInfo(QStringLiteral("추가"));
        w.MenuItem(QStringLiteral("itmIcsExport"))->trigger();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ics = f.readAll();
        // The export holds only events inside the proposed period, so the May trip is present.
        QVERIFY(ics.contains("SUMMARY:제주 여행"));
        QVERIFY(!ics.contains("SUMMARY:치과 예약")); // April
    }

    void addressBookExportsWhatItFound() {
        TScriptedUi ui;
        TfrmAddr page(dm.get());
        page.show();
        QAction* imp = action(page.pmMenu, QStringLiteral("vCard 가져오기"));
        QAction* exp = action(page.pmMenu, QStringLiteral("vCard 내보내기"));
        QVERIFY(imp && exp);
        ui.chooseOpenFile(QStringLiteral(LARK_INTEROP_FIXTURES "phone21.vcf"));
        ui.expectInfo(QStringLiteral("추가 3건"));
        imp->trigger();
        // Every card in the fixture lands in the list.
        QCOMPARE(page.qrAddr->RecordCount(), 3);

        page.edFind->setText(QStringLiteral("홍길동"));
        // The find narrows the query to one record, and the export writes only what the query
        // holds, as the single BEGIN:VCARD shows.
        page.UP_ApplyFind();
        QCOMPARE(page.qrAddr->RecordCount(), 1);
        const QString file = out.filePath(QStringLiteral("found.vcf"));
        ui.chooseSaveFile(file);
        ui.expectInfo(QStringLiteral("추가 1건"));
        exp->trigger();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray vcf = f.readAll();
        QCOMPARE(vcf.count("BEGIN:VCARD"), 1);
        QVERIFY(vcf.contains("FN:홍길동"));
    }
};

QTEST_MAIN(TestInteropMenu)
#include "test_interop_menu.moc"
