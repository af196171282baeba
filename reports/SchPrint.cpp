/*
 * Opens the print preview for the schedule board's three reports. Each function fills its report
 * object, from the calendar or from the data module with its parameters, and hands it to
 * UP_PreviewReport for layout and preview.
 */
#include "reports/SchPrint.h"

#include "core/lib/LarkLib.h"
#include "reports/QrptSchMDay.h"
#include "reports/QrptSchYM.h"
#include "reports/QrptSchedule.h"
#include "reports/ReportPreview.h"

void UP_PrintSchedule(QWidget* AOwner, const TQelCalendar* ACal) {
    // Without a calendar nothing is printed and no message is shown.
    if (!ACal) return;
    TqrptSchedule report;
    report.UP_FillFrom(*ACal);
    UP_PreviewReport(AOwner, report);
}

void UP_PrintSchMDay(QWidget* AOwner, TdmMain* ADM, const QString& AGbn) {
    // Only "+" and "-" are accepted. Anything else is reported with the value shown and no report
    // is read.
    if (AGbn != u'+' && AGbn != u'-') {
        UP_MsgError(AOwner, G_AppTitle,
                    QStringLiteral("기념일 구분이 올바르지 않습니다! [%1]").arg(AGbn));
        return;
    }
    TqrptSchMDay report(ADM);
    report.d_Gbn = AGbn;
    UP_PreviewReport(AOwner, report);
}

void UP_PrintSchYM(QWidget* AOwner, TdmMain* ADM, int AYear, int AMonth, const QString& AFirstWeek,
                   const QString& ALastWeek) {
    TqrptSchYM report(ADM);
    report.UP_SetMonth(AYear, AMonth);
    report.d_FromWeek = AFirstWeek;
    report.d_ToWeek = ALastWeek;
    UP_PreviewReport(AOwner, report);
}
