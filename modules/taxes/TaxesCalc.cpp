#include "modules/taxes/TaxesCalc.h"

#include "core/db/Query.h"
#include "core/grid/GridFormat.h"

#include <QHash>

double UF_TaxTotal(const QVariant& AAmt, const QVariant& AInterest, const QVariant& AFee) {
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
    return {first, first.addMonths(1).addDays(-1)};
}

void TTaxSums::Add(const QVariant& AAmt, const QVariant& AInterest, const QVariant& AFee) {
    ++Count;
    Amt += AAmt.toDouble();
    Interest += AInterest.toDouble();
    Fee += AFee.toDouble();
    Total += UF_TaxTotal(AAmt, AInterest, AFee);
}

namespace {
struct TCols {
    int amt, interest, fee;
    explicit TCols(const TQuery& q)
        : amt(q.FieldIndex(QStringLiteral("amt"))),
          interest(q.FieldIndex(QStringLiteral("interest"))),
          fee(q.FieldIndex(QStringLiteral("fee"))) {}
    void add(const TQuery& q, int row, TTaxSums& s) const {
        s.Add(q.RowValue(row, amt), q.RowValue(row, interest), q.RowValue(row, fee));
    }
};
} // namespace

TTaxSums UF_TaxSums(const TQuery& AQuery) {
    TTaxSums s;
    if (!AQuery.Active()) return s;
    const TCols c(AQuery);
    for (int i = 0; i < AQuery.RecordCount(); ++i)
        c.add(AQuery, i, s);
    return s;
}

QList<TTaxGroup> UF_TaxGroups(const TQuery& AQuery, const QString& AGroupField) {
    QList<TTaxGroup> out;
    if (!AQuery.Active()) return out;
    const TCols c(AQuery);
    const int g = AQuery.FieldIndex(AGroupField);
    QHash<QString, int> at;
    for (int i = 0; i < AQuery.RecordCount(); ++i) {
        const QString key = g < 0 ? QString() : UF_CellText(AQuery.RowValue(i, g), QString());
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, int(out.size()));
            out.append({key, {}});
        }
        c.add(AQuery, i, out[*it].Sums);
    }
    return out;
}
