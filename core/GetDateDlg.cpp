/*
 * Provides the period dialog and two helpers it shares with the other pickers: the month bounds of
 * a date and a ready-made date edit. On its first show the dialog fills its edits with the current
 * month. Only the OK button or Alt/Ctrl+O copies the edits back into r_FDate and r_TDate and sets
 * r_OK.
 */
#include "core/GetDateDlg.h"

#include "core/lib/Clock.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

std::pair<QDate, QDate> UF_MonthPeriod(const QDate& ADate) {
    const QDate first(ADate.year(), ADate.month(), 1);
    // Adding one month to the first day and stepping back a day gives the month's real last day:
    // 30, 31, or 28 or 29 for February.
    return {first, first.addMonths(1).addDays(-1)};
}

QDateEdit* UF_NewDateEdit(QWidget* AParent, int ALeft, int ATop) {
    auto* e = new QDateEdit(AParent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setAlignment(Qt::AlignCenter);
    e->setCalendarPopup(true);
    e->setGeometry(ALeft, ATop, 89, 21);
    return e;
}

TdlgGetDate::TdlgGetDate(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("기간 선택"));
    setFixedSize(262, 87);
    lbPeriod = new QLabel(QStringLiteral("기간"), this);
    lbPeriod->setAlignment(Qt::AlignCenter);
    lbPeriod->setStyleSheet(QStringLiteral("QLabel { color: #808080; background: #F5F5F5; }"));
    lbPeriod->setGeometry(16, 20, 41, 12);
    dteFrom = UF_NewDateEdit(this, 60, 16);
    auto* tilde = new QLabel(QStringLiteral("~"), this);
    tilde->setAlignment(Qt::AlignCenter);
    tilde->setGeometry(149, 16, 11, 21);
    dteTo = UF_NewDateEdit(this, 160, 16);
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnOK->setGeometry(92, 48, 77, 27);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnCancel->setGeometry(172, 48, 77, 27);
    // Enter moves between the controls; it never presses a button by itself
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TdlgGetDate::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgGetDate::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Only the first show sets the dates, so hiding and showing again keeps what the user entered;
    // any value set before the first show is replaced.
    if (u_Shown) return;
    u_Shown = true;
    std::tie(r_FDate, r_TDate) = UF_MonthPeriod(UF_Today());
    dteFrom->setDate(r_FDate);
    dteTo->setDate(r_TDate);
    dteFrom->setFocus();
}

bool TdlgGetDate::FormKeyDown(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    if ((mods == Qt::AltModifier || mods == Qt::ControlModifier) && AEvent->key() == Qt::Key_O) {
        btnOKClick();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}

void TdlgGetDate::btnOKClick() {
    r_FDate = dteFrom->date();
    r_TDate = dteTo->date();
    r_OK = true;
    accept();
}
