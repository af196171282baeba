/*
 * Builds the date calculator dialog from fixed geometry: two date fields, a days field and five
 * result labels. A date edit only sets u_DateChanged; when the field is left, dteExit turns the
 * two dates into days, while a changed, committed days value makes edDayExit move the elapsed
 * date. Both end in UP_Recalc, which fills the labels from UF_CalcDateTexts. u_Muted keeps the
 * dialog's own setDate calls from counting as user edits.
 */
#include "schedule/CalcDateDlg.h"

#include "core/GetDateDlg.h"
#include "core/NumEdit.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "schedule/CalcDateRules.h"

#include <QDateEdit>
#include <QLabel>

namespace {
// Colours come in as integers, turned into colour names by UF_IntToColor for the style sheet.
QLabel* label(QWidget* AParent, const QString& AText, const QRect& AGeom, int ABack, int AFore,
              Qt::Alignment AAlign) {
    auto* l = new QLabel(AText, AParent);
    l->setGeometry(AGeom);
    l->setAlignment(AAlign);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }")
                         .arg(UF_IntToColor(ABack).name(), UF_IntToColor(AFore).name()));
    return l;
}

constexpr int kGrey = 8421504, kBlue = 16711680, kRed = 255, kBlack = 0, kWhite = 16777215;
} // namespace

TdlgCalcDate::TdlgCalcDate(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("날짜 계산"));
    setFixedSize(576, 100);
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    label(this, QStringLiteral("경과일자"), QRect(16, 19, 62, 14), 16119285, kGrey, centre);
    label(this, QStringLiteral("기준일자"), QRect(16, 43, 62, 14), 16119285, kGrey, centre);
    label(this, QStringLiteral("경과일수"), QRect(16, 67, 62, 14), 16119285, kGrey, centre);
    dteTo = UF_NewDateEdit(this, 80, 16);
    dteFrom = UF_NewDateEdit(this, 80, 40);
    edDay = new TNumEdit(this, 4);
    edDay->setGeometry(80, 64, 89, 21);
    label(this, QStringLiteral("부터"), QRect(172, 16, 36, 21), kWhite, kBlack, left);
    label(this, QStringLiteral("까지"), QRect(172, 40, 36, 21), kWhite, kBlack, left);
    label(this, QStringLiteral("일"), QRect(172, 64, 36, 21), kWhite, kBlack, left);
    lbDistDate =
        label(this, QStringLiteral("일 "), QRect(212, 19, 171, 15), 16772829, kBlue, right);
    lbWeekCnt =
        label(this, QStringLiteral("주 "), QRect(212, 43, 171, 15), 15335398, 8421440, right);
    lbHourCnt = label(this, QStringLiteral("시 "), QRect(388, 19, 171, 15), 15527167, kRed, right);
    lbMinCnt =
        label(this, QStringLiteral("분 "), QRect(388, 43, 171, 15), 14680063, 1799860, right);
    lbSecCnt = label(this, QStringLiteral("초 "), QRect(388, 67, 171, 15), 16119285, kGrey, right);

    // dateChanged only sets a flag, so the days are worked out once, when the field is left, and
    // not on every change.
    for (QDateEdit* e : {dteTo, dteFrom}) {
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (!u_Muted) u_DateChanged = true;
        });
        connect(e, &QDateEdit::editingFinished, this, &TdlgCalcDate::dteExit);
    }
    // A commit that did not change the value leaves the dates as they are.
    connect(edDay, &TNumEdit::Committed, this, [this](bool AChanged) {
        if (AChanged) edDayExit();
    });
}

void TdlgCalcDate::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Only the first show sets both dates to today; the setDate calls are muted, so leaving a
    // field untouched does not recompute.
    if (u_Shown) return;
    u_Shown = true;
    u_Muted = true;
    dteTo->setDate(UF_Today());
    dteFrom->setDate(UF_Today());
    u_Muted = false;
    dteTo->setFocus();
}

void TdlgCalcDate::dteExit() {
    if (!u_DateChanged) return;
    u_DateChanged = false;
    // daysTo counts from the elapsed date to the base date: an elapsed date ten days before the
    // base gives 10, one after it gives a negative number.
    edDay->SetValue(double(dteTo->date().daysTo(dteFrom->date())));
    UP_Recalc();
}

void TdlgCalcDate::edDayExit() {
    const double days = edDay->Value();
    // the range is checked before the value becomes a whole number
    QDate to;
    // The elapsed date is the base minus the days: 10 puts it ten days earlier, -3 three days
    // later. A value out of range leaves to invalid, which takes the reset branch.
    if (UF_DaysInRange(days)) to = dteFrom->date().addDays(-qint64(days));
    if (!to.isValid() || to < dteTo->minimumDate() || to > dteTo->maximumDate()) {
        // beyond the dates the field can show: the days stay those of the two dates
        edDay->SetValue(double(dteTo->date().daysTo(dteFrom->date())));
    } else {
        // Muted, so this setDate does not set the flag for the next dteExit.
        u_Muted = true;
        dteTo->setDate(to);
        u_Muted = false;
    }
    // The labels are refreshed in both branches.
    UP_Recalc();
}

void TdlgCalcDate::UP_Recalc() {
    const TCalcDateTexts t = UF_CalcDateTexts(dteFrom->date(), dteTo->date(), edDay->Value());
    lbDistDate->setText(t.Dist);
    lbWeekCnt->setText(t.Week);
    lbHourCnt->setText(t.Hour);
    lbMinCnt->setText(t.Min);
    lbSecCnt->setText(t.Sec);
}
