/*
 * Converts between 24-hour times and the 오전/오후 dial, and builds the date-and-time dialog on it. On
 * its first show the dialog loads r_DateTime into the date edit, the 오전/오후 list and the hour and
 * minute spins. On OK it converts them back. A filter on the list's popup window keeps Tag at 1
 * while the list is open.
 */
#include "core/GetDateTimeDlg.h"

#include "core/GetDateDlg.h"
#include "core/lib/Clock.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TDial12 UF_ToDial12(const QTime& ATime) {
    TDial12 d;
    d.PM = ATime.hour() >= 12;
    // Hours above 12 drop by 12, so 23:59 becomes 오후 11:59; hour 0 stays 0 as 오전 0.
    d.Hour = ATime.hour() > 12 ? ATime.hour() - 12 : ATime.hour();
    d.Minute = ATime.minute();
    return d;
}

QTime UF_FromDial12(const TDial12& ADial) {
    int h = ADial.Hour;
    // For example, 오후 6:15 gives 18:15 and 오전 6:15 gives 06:15.
    if (ADial.PM && h < 12) h += 12;
    return QTime(h, ADial.Minute);
}

namespace {
// Builds a right-aligned spin box from 0 to AMax on the shared row and puts its unit label 45
// pixels to its right; hours allow 0..12 and minutes 0..59.
QSpinBox* spinEdit(QWidget* AParent, int ALeft, int AMax, const QString& AUnit) {
    auto* e = new QSpinBox(AParent);
    e->setRange(0, AMax);
    e->setAlignment(Qt::AlignRight);
    e->setGeometry(ALeft, 16, 41, 21);
    auto* l = new QLabel(AUnit, AParent);
    l->setGeometry(ALeft + 45, 16, 16, 21);
    return e;
}
} // namespace

TdlgGetDateTime::TdlgGetDateTime(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("일시 입력"));
    setFixedSize(305, 96);
    // Set here rather than on show, so a caller may overwrite it between construction and showing.
    r_DateTime = UF_Now();
    dteDate = UF_NewDateEdit(this, 16, 16);
    cbxAP = new QComboBox(this);
    cbxAP->addItems({QStringLiteral("오전"), QStringLiteral("오후")});
    cbxAP->setGeometry(108, 16, 49, 21);
    edHour = spinEdit(this, 160, 12, QStringLiteral("시"));
    edMinute = spinEdit(this, 228, 59, QStringLiteral("분"));
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnOK->setGeometry(112, 52, 77, 27);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnCancel->setGeometry(192, 52, 77, 27);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TdlgGetDateTime::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The list closes by choice, Esc or a click elsewhere; its window sees them all.
    u_APList = cbxAP->view()->window();
    u_APList->installEventFilter(this);
}

void TdlgGetDateTime::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Only the first show loads the controls, so a dialog shown again keeps what the user changed.
    if (u_Shown) return;
    u_Shown = true;
    const TDial12 d = UF_ToDial12(r_DateTime.time());
    dteDate->setDate(r_DateTime.date());
    cbxAP->setCurrentIndex(d.PM ? 1 : 0);
    edHour->setValue(d.Hour);
    edMinute->setValue(d.Minute);
    dteDate->setFocus();
}

bool TdlgGetDateTime::eventFilter(QObject* AObj, QEvent* AEvent) {
    // Enter and the arrows belong to the open list, not to the focus moving
    if (AObj == u_APList && AEvent->type() == QEvent::Show) Tag = 1;
    if (AObj == u_APList && AEvent->type() == QEvent::Hide) Tag = 0;
    return TdlgPopup::eventFilter(AObj, AEvent);
}

bool TdlgGetDateTime::FormKeyDown(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    if ((mods == Qt::AltModifier || mods == Qt::ControlModifier) && AEvent->key() == Qt::Key_O) {
        btnOKClick();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}

void TdlgGetDateTime::btnOKClick() {
    // Index 1 of the list is 오후, matching the order in which the items were added.
    const TDial12 d{cbxAP->currentIndex() == 1, edHour->value(), edMinute->value()};
    r_DateTime = QDateTime(dteDate->date(), UF_FromDial12(d));
    r_OK = true;
    accept();
}
