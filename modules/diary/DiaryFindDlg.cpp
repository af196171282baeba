/*
 * Runs the diary search dialog. The user gives a period and a text. The dialog loads every entry
 * of that period with qrFind, keeps the dates whose title or body hold the text, lists them in
 * lstDate, and previews the current date's title and body. btnOKClick hands the chosen date back
 * through r_Date and r_OK. preview reads from the rows that btnViewClick left open, so it shows
 * nothing until a search has opened qrFind. The window size is kept in the user's ini file between
 * runs.
 */
#include "modules/diary/DiaryFindDlg.h"

#include "core/ErrorReport.h"
#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "modules/diary/DiaryText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The ini section that both showEvent and FormClose use for the dialog's width and height.
const QString kSection = QStringLiteral("TdlgDiaryFind");
} // namespace

TdlgDiaryFind::TdlgDiaryFind(TdmMain* ADM, QWidget* AParent)
    : TdlgPopup(AParent), qrFind(new TQuery(&ADM->dbMain, this)) {
    setWindowTitle(QStringLiteral("일기 찾기"));
    setSizeGripEnabled(true);
    // The dialog only reads; rows are fetched per period and filtered in memory, not by SQL.
    qrFind->ReadOnly = true;
    qrFind->SQL = {QStringLiteral("SELECT reg_date, ttl, cont FROM pims_diary WHERE reg_date "
                                  "BETWEEN :f_date AND :t_date ORDER BY reg_date")};
    dteFrom = UF_NewDateEdit(this, 0, 0);
    dteTo = UF_NewDateEdit(this, 0, 0);
    edFind = new QLineEdit(this);
    ckxCase = new QCheckBox(QStringLiteral("대/소문자구분"), this);
    btnView = new QPushButton(QStringLiteral("조회(&V)"), this);
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    lstDate = new QListWidget(this);
    lstDate->setFixedWidth(110);
    edTtl = new QLineEdit(this);
    edTtl->setReadOnly(true);
    redCont = new QPlainTextEdit(this);
    redCont->setReadOnly(true);
    redCont->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(dteFrom);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(dteTo);
    top->addWidget(edFind, 1);
    top->addWidget(ckxCase);
    top->addWidget(btnView);
    auto* view = new QVBoxLayout;
    view->setSpacing(2);
    view->addWidget(edTtl);
    view->addWidget(redCont, 1);
    auto* mid = new QHBoxLayout;
    mid->setSpacing(2);
    mid->addWidget(lstDate);
    mid->addLayout(view, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addLayout(mid, 1);
    lay->addLayout(bottom);
    resize(640, 420);

    connect(btnView, &QPushButton::clicked, this, &TdlgDiaryFind::btnViewClick);
    connect(btnOK, &QPushButton::clicked, this, &TdlgDiaryFind::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every row change, including the one btnViewClick makes with setCurrentRow(0), refreshes the
    // preview.
    connect(lstDate, &QListWidget::currentRowChanged, this, [this] { preview(); });
    // Activating a date (double-click or Enter) accepts it just like the OK button.
    connect(lstDate, &QListWidget::itemActivated, this, &TdlgDiaryFind::btnOKClick);
    // the date list and the body keep Enter and the arrows
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        // Tag becomes 1 only while lstDate or redCont holds the focus, and 0 for any other widget
        // or for no focus.
        Tag = ANow && (ANow == lstDate || ANow == redCont) ? 1 : 0;
    });
}

void TdlgDiaryFind::showEvent(QShowEvent* AEvent) {
    // A dynamic property marks the first show, so the restored size and default period are applied
    // once and a later re-show keeps the user's choices.
    const bool first = !property("shown").toBool();
    TdlgPopup::showEvent(AEvent);
    if (!first) return;
    setProperty("shown", true);
    TIniFile ini(UF_UserIniPath());
    // The current size (640 by 420 from the constructor) is the default when the ini has no value.
    resize(ini.ReadInteger(kSection, QStringLiteral("Width"), width()),
           ini.ReadInteger(kSection, QStringLiteral("Height"), height()));
    // The default period is the year that ends today, as UF_FindPeriod computes it.
    const auto [from, to] = UF_FindPeriod(UF_Today());
    dteFrom->setDate(from);
    dteTo->setDate(to);
    edFind->setFocus();
}

void TdlgDiaryFind::btnViewClick() {
    // An empty text is refused here, and UF_DiaryMatches also returns false for it.
    if (edFind->text().isEmpty()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("검색할 일기 내용 혹은 제목을 입력하세요!"));
        return;
    }
    if (dteTo->date() < dteFrom->date()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("날짜 선택이 잘못되었습니다!"));
        return;
    }
    UP_ShowWait(C_WaitText);
    // u_Filling makes preview ignore the row changes that clear() and addItem cause while the list
    // is rebuilt.
    u_Filling = true;
    lstDate->clear();
    redCont->hide();
    const bool exact = ckxCase->isChecked();
    // The search text is lowered once here, and UF_DiaryMatches lowers each title and body the
    // same way when case is ignored.
    u_FindText = UF_FindText(edFind->text(), exact);
    try {
        qrFind->Close();
        qrFind->SetParam(QStringLiteral("f_date"), dteFrom->date());
        qrFind->SetParam(QStringLiteral("t_date"), dteTo->date());
        qrFind->Open();
        // Fields are looked up by name once so the loop can read rows by index.
        const int fDate = qrFind->FieldIndex(QStringLiteral("reg_date")),
                  fTtl = qrFind->FieldIndex(QStringLiteral("ttl")),
                  fCont = qrFind->FieldIndex(QStringLiteral("cont"));
        // Each matching row adds its date as "yyyy-MM-dd" text, which preview and btnOKClick parse
        // back with the same format.
        for (int r = 0; r < qrFind->RecordCount(); ++r)
            if (UF_DiaryMatches(qrFind->RowValue(r, fTtl).toString(),
                                qrFind->RowValue(r, fCont).toString(), u_FindText, exact))
                lstDate->addItem(
                    qrFind->RowValue(r, fDate).toDate().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception& e) {
        // On an error the list keeps whatever dates were added before it.
        UP_ShowSaveError(this, G_AppTitle, e);
    }
    UP_HideWait();
    u_Filling = false;
    // With no matches the query is closed so preview's Active check fails and the old title and
    // body are cleared.
    if (lstDate->count() == 0) {
        qrFind->Close();
        edTtl->clear();
        redCont->clear();
    }
    redCont->show();
    lstDate->setFocus();
    // Selecting row 0 after u_Filling is reset fires currentRowChanged and previews the first
    // match.
    if (lstDate->count() > 0) lstDate->setCurrentRow(0);
}

void TdlgDiaryFind::preview() {
    // No preview while the list is being refilled or when nothing is selected.
    if (u_Filling || !lstDate->currentItem()) return;
    const QDate d = QDate::fromString(lstDate->currentItem()->text(), QStringLiteral("yyyy-MM-dd"));
    // Locate moves qrFind to the first row with that date, so FieldByName below reads that row.
    if (!qrFind->Active() || !qrFind->Locate(QStringLiteral("reg_date"), d)) return;
    edTtl->setText(qrFind->FieldByName(QStringLiteral("ttl")).AsString());
    // The body goes through UF_EditorText, the same conversion UF_DiaryMatches searched in.
    redCont->setPlainText(UF_EditorText(qrFind->FieldByName(QStringLiteral("cont")).AsString()));
}

void TdlgDiaryFind::btnOKClick() {
    if (!lstDate->currentItem()) return;
    // r_Date is the date text of the current list item turned back into a QDate.
    r_Date = QDate::fromString(lstDate->currentItem()->text(), QStringLiteral("yyyy-MM-dd"));
    r_OK = true;
    accept();
}

void TdlgDiaryFind::FormClose() {
    TIniFile ini(UF_UserIniPath());
    // BeginUpdate and EndUpdate group the two writes into one update of the ini file.
    ini.BeginUpdate();
    ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    ini.WriteInteger(kSection, QStringLiteral("Width"), width());
    ini.EndUpdate();
}
