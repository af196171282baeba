/*
 * Holds the account settings dialog, the progress dialog that runs one sync, and UF_CmdSync, which
 * joins them. TdlgSyncAccount fills its fields from the stored settings and lists the server's
 * collections on request. It writes the settings only in UF_SaveOnLeave, and only when they differ
 * from what was loaded. UF_CmdSync checks the settings and runs a TSyncRunner inside TdlgSyncRun.
 * It then saves and reports the summary, returning whether anything was received.
 */
#include "sync/SyncDlg.h"

#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "sync/DavDiscovery.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

TdlgSyncAccount::TdlgSyncAccount(TDatabase& ADb, QWidget* AParent) : TdlgPopup(AParent), db_(ADb) {
    setObjectName(QStringLiteral("dlgSyncAccount"));
    setWindowTitle(QStringLiteral("캘린더·주소록 동기화 설정"));
    auto* form = new QFormLayout;
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    edServer->setPlaceholderText(QStringLiteral("https://example.com/"));
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    btnFind = new QPushButton(QStringLiteral("캘린더 찾기"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    cbxCalendar = new QComboBox(this);
    cbxCalendar->setObjectName(QStringLiteral("cbxCalendar"));
    cbxAddressbook = new QComboBox(this);
    cbxAddressbook->setObjectName(QStringLiteral("cbxAddressbook"));
    spnInterval = new QSpinBox(this);
    spnInterval->setObjectName(QStringLiteral("spnInterval"));
    // From 0 to 1440 minutes, or one day. The minimum 0 shows the special text and is what
    // TSyncControl treats as timer off.
    spnInterval->setRange(0, 1440);
    spnInterval->setSuffix(QStringLiteral(" 분마다"));
    spnInterval->setSpecialValueText(QStringLiteral("자동 동기화 안 함"));
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);
    form->addRow(QStringLiteral("서버 주소"), edServer);
    form->addRow(QStringLiteral("사용자"), edUser);
    form->addRow(QStringLiteral("암호"), edPassword);
    form->addRow(QString(), btnFind);
    form->addRow(QStringLiteral("캘린더"), cbxCalendar);
    form->addRow(QStringLiteral("주소록"), cbxAddressbook);
    form->addRow(QStringLiteral("자동 동기화"), spnInterval);
    btnOK = new QPushButton(QStringLiteral("확인"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(lbStatus);
    top->addLayout(buttons);
    resize(480, 320);

    // loaded_ keeps the settings as read, so UF_SaveOnLeave can tell whether anything changed.
    loaded_ = UF_LoadSyncSettings(db_);
    edServer->setText(loaded_.Account.Server.toString());
    edUser->setText(loaded_.Account.User);
    edPassword->setText(loaded_.Account.Password);
    // With an empty list, the box holds the off entry plus the saved href, so the stored choice
    // shows before any discovery.
    setCollections(cbxCalendar, {}, loaded_.Account.CalendarHref);
    setCollections(cbxAddressbook, {}, loaded_.Account.AddressbookHref);
    spnInterval->setValue(loaded_.IntervalMinutes);

    connect(btnFind, &QPushButton::clicked, this, &TdlgSyncAccount::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TdlgSyncAccount::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Each item's data is its href. Index 0 always carries an empty href, meaning no sync for that
// kind, which typed() stores as it is.
void TdlgSyncAccount::setCollections(QComboBox* ABox, const QList<TDavCollectionInfo>& AList,
                                     const QString& AChosen) {
    ABox->clear();
    ABox->addItem(QStringLiteral("(동기화 안 함)"), QString());
    for (const TDavCollectionInfo& c : AList)
        ABox->addItem(c.DisplayName.isEmpty()
                          ? c.Href
                          : c.DisplayName + QStringLiteral(" (") + c.Href + QLatin1Char(')'),
                      c.Href);
    // A saved href the server no longer lists is kept as its own entry, so opening and leaving the
    // dialog does not silently drop it.
    if (!AChosen.isEmpty() && ABox->findData(AChosen) < 0) ABox->addItem(AChosen, AChosen);
    // findData returns -1 when nothing matches, so std::max falls back to the off entry.
    ABox->setCurrentIndex(std::max(0, ABox->findData(AChosen)));
}

TSyncSettings TdlgSyncAccount::typed() const {
    TSyncSettings s;
    QString server = edServer->text().trimmed();
    if (!server.isEmpty() && !server.contains(QLatin1String("://")))
        server = QStringLiteral("https://") + server;
    s.Account.Server = QUrl(server);
    s.Account.User = edUser->text().trimmed();
    // The password is not trimmed, so spaces at either end stay part of it.
    s.Account.Password = edPassword->text();
    s.Account.CalendarHref = cbxCalendar->currentData().toString();
    s.Account.AddressbookHref = cbxAddressbook->currentData().toString();
    s.IntervalMinutes = spnInterval->value();
    return s;
}

void TdlgSyncAccount::btnFindClick() {
    const TSyncSettings s = typed();
    if (!s.Account.Server.isValid() || s.Account.Server.host().isEmpty()) {
        lbStatus->setText(QStringLiteral("서버 주소를 입력해 주세요."));
        return;
    }
    lbStatus->setText(QStringLiteral("서버에서 캘린더와 주소록을 찾는 중입니다..."));
    // The button is enabled again right after UF_Discover, before the result is checked, so both
    // success and failure leave it usable.
    btnFind->setEnabled(false);
    TDavClient client(s.Account.Server, s.Account.User, s.Account.Password);
    // Seconds become milliseconds; for example, 30 becomes 30000.
    client.SetTimeout(s.Account.TimeoutSeconds * 1000);
    const TDavDiscovery d = UF_Discover(client);
    btnFind->setEnabled(true);
    if (!d.Ok()) {
        lbStatus->setText(UF_DavErrorText(d.Failure));
        return;
    }
    // typed() read the current box choices, so listing the collections again keeps what the user
    // had picked.
    setCollections(cbxCalendar, d.Calendars, s.Account.CalendarHref);
    setCollections(cbxAddressbook, d.Addressbooks, s.Account.AddressbookHref);
    // When nothing was chosen and the server found at least one collection, the first one is
    // preselected; it is index 1, just after the off entry.
    if (cbxCalendar->currentIndex() == 0 && cbxCalendar->count() > 1)
        cbxCalendar->setCurrentIndex(1);
    if (cbxAddressbook->currentIndex() == 0 && cbxAddressbook->count() > 1)
        cbxAddressbook->setCurrentIndex(1);
    lbStatus->setText(QStringLiteral("캘린더 %1개, 주소록 %2개를 찾았습니다.")
                          .arg(d.Calendars.size())
                          .arg(d.Addressbooks.size()));
}

bool TdlgSyncAccount::UF_SaveOnLeave() {
    const TSyncSettings s = typed();
    const TSyncAccount& a = s.Account;
    const TSyncAccount& o = loaded_.Account;
    // When every field matches loaded_, nothing is written and leaving is allowed.
    if (a.Server == o.Server && a.User == o.User && a.Password == o.Password &&
        a.CalendarHref == o.CalendarHref && a.AddressbookHref == o.AddressbookHref &&
        s.IntervalMinutes == loaded_.IntervalMinutes)
        return true;
    // where is passed in and filled by the save, which reports where the password ended up; the
    // message below shows it.
    TSecretStore where = TSecretStore::Database;
    QString error;
    if (!UF_SaveSyncSettings(db_, s, where, error)) {
        UP_MsgError(this, windowTitle(), QStringLiteral("처리도중 오류가 발생하였습니다!"), error);
        return false;
    }
    // Updated so that leaving again without edits writes nothing a second time.
    loaded_ = s;
    lbStatus->setText(UF_SecretStoreText(where));
    UP_MsgInfo(this, windowTitle(),
               QStringLiteral("저장 되었습니다!\r\n") + UF_SecretStoreText(where));
    return true;
}

void TdlgSyncAccount::btnOKClick() {
    r_OK = true;
    accept();
}

TdlgSyncRun::TdlgSyncRun(TSyncRunner& ARunner, QWidget* AParent)
    : TdlgPopup(AParent), runner_(ARunner) {
    setObjectName(QStringLiteral("dlgSyncRun"));
    setWindowTitle(QStringLiteral("캘린더·주소록 동기화"));
    lbProgress = new QLabel(QStringLiteral("서버에 연결하는 중입니다..."), this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(lbProgress);
    top->addWidget(btnCancel, 0, Qt::AlignRight);
    resize(360, 110);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgSyncRun::btnCancelClick);
    // This replaces the runner's progress callback with one that updates the label, using the
    // counts from each summary the runner reports.
    runner_.OnProgress = [this](const TSyncSummary& s) {
        lbProgress->setText(QStringLiteral("보냄 %1건, 받음 %2건").arg(s.Sent).arg(s.Received));
    };
}

void TdlgSyncRun::btnCancelClick() {
    lbProgress->setText(QStringLiteral("취소하는 중입니다..."));
    runner_.UP_Cancel();
}

// While the run is going, closing the dialog by any route becomes a cancel request. The dialog
// closes only through the accept() after UF_Run returns.
void TdlgSyncRun::done(int AResult) {
    if (busy_) {
        btnCancelClick();
        return;
    }
    TdlgPopup::done(AResult);
}

void TdlgSyncRun::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // started_ keeps a second show event from starting another run.
    if (started_) return;
    started_ = true;
    // The zero-delay timer starts the run only after the dialog is on screen and the event loop is
    // turning. UF_Run runs on this thread, and accept() closes the dialog whatever the outcome,
    // with r_OK and r_Summary carrying the result.
    QTimer::singleShot(0, this, [this] {
        busy_ = true;
        r_Summary = runner_.UF_Run();
        busy_ = false;
        r_OK = r_Summary.Ok();
        accept();
    });
}

// AQuiet, used for timer runs, suppresses the missing-settings note and the success message. A
// cancel or an error is still shown. The return value is true only when items were received, which
// is what makes TSyncControl refresh the views.
bool UF_CmdSync(QWidget* AOwner, TDatabase& ADb, bool AQuiet) {
    const QString caption = QStringLiteral("캘린더·주소록 동기화");
    const TSyncSettings s = UF_LoadSyncSettings(ADb);
    if (s.Account.Server.isEmpty() ||
        (s.Account.CalendarHref.isEmpty() && s.Account.AddressbookHref.isEmpty())) {
        if (!AQuiet)
            UP_MsgInfo(
                AOwner, caption,
                QStringLiteral("동기화 설정에서 서버와 캘린더나 주소록을 먼저 정해 주세요."));
        return false;
    }
    TSyncRunner runner(*dmMain, s.Account);
    TdlgSyncRun dlg(runner, AOwner);
    UF_ExecModal(&dlg);
    const TSyncSummary& sum = dlg.r_Summary;
    UP_SaveLastSync(sum);
    // Cancellation is checked first, so a cancelled run shows its partial summary as information,
    // not as an error.
    if (runner.Client().Cancelled())
        UP_MsgInfo(AOwner, caption, sum.UF_Text()); // what was done before the cancel stays
    else if (!sum.Ok())
        UP_MsgError(AOwner, caption, QStringLiteral("동기화하지 못했습니다."), sum.UF_Text());
    else if (!AQuiet)
        UP_MsgInfo(AOwner, caption, sum.UF_Text());
    return sum.Received > 0;
}
