/*
 * Builds the bill list's query text and the row total. UF_TaxesSQL puts the period, kind and order
 * lines at indexes 3 to 5, using the same builders the page calls later, so only those lines need
 * replacing when the view or kind changes.
 */
#include "modules/taxes/TaxesCalc.h"

double UF_TaxTotal(const QVariant& AAmt, const QVariant& AInterest, const QVariant& AFee) {
    // A null amount, interest or fee makes the whole total 0 rather than a partial sum.
    if (AAmt.isNull() || AInterest.isNull() || AFee.isNull()) return 0;
    return AAmt.toDouble() + AInterest.toDouble() + AFee.toDouble();
}

QString UF_TaxPeriodLine(TTaxView AView) {
    return AView == TTaxView::Use ? QStringLiteral("WHERE a.use_date BETWEEN :f_date AND :t_date")
                                  : QStringLiteral("WHERE a.pay_date BETWEEN :f_date AND :t_date");
}

QString UF_TaxOrderLine(TTaxView AView) {
    return AView == TTaxView::Use ? QStringLiteral("ORDER BY a.use_date, a.pay_date")
                                  : QStringLiteral("ORDER BY a.pay_date, a.use_date");
}

QString UF_TaxKindLine(int AKind) {
    // Kind 0 or below yields an empty line, so the query covers every kind; kind 7 yields "AND
    // a.gbn = 7".
    return AKind > 0 ? QStringLiteral("AND a.gbn = ") + QString::number(AKind) : QString();
}

QStringList UF_TaxesSQL(TTaxView AView, int AKind) {
    return {QStringLiteral("SELECT a.seq, a.pay_date, a.gbn, a.cont, a.use_date, a.amt, "
                           "a.interest, a.fee, a.remark,"),
            QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 31 AND z.base_code "
                           "= a.gbn ) AS gbn_nm"),
            QStringLiteral("FROM pims_tax a"),
            UF_TaxPeriodLine(AView),
            UF_TaxKindLine(AKind),
            UF_TaxOrderLine(AView)};
}

QPair<QDate, QDate> UF_MonthRange(const QDate& ADay) {
    const QDate first(ADay.year(), ADay.month(), 1);
    // Adding one month to the first day and stepping back one day gives the month's last day, so a
    // leap-year February ends on the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}
