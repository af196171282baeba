/*
 * Implements TDBGrid's header filters, grouping and footer summaries. Filters compare the text a
 * cell shows, not the raw value: shownText renders a value as its column does, and passes tests
 * that text against one TColumnFilter. applyViewFilter copies the active columns and filters into
 * a closure, sets it as the query's ViewFilter and switches filtering on. GroupBy swaps the view
 * between the grid model and the group model and then restores the current record. FooterValue
 * caches one summary per column in footer_ until footerValid_ is cleared.
 */
#include "core/grid/DBGrid.h"

#include "core/db/Query.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GridHeader.h"
#include "core/grid/GridModel.h"
#include "core/grid/GroupModel.h"
#include "core/lib/LarkLib.h"

#include <QCollator>
#include <QMenu>

// Header filters, grouping and footer summaries of TDBGrid.

namespace {
// Text of a value as the cells of a column show it.
QString shownText(const TGridColumn& AColumn, const QVariant& AValue) {
    // Check-box cells compare by their plain string form and colour cells by their colour text,
    // without OnGetText or DisplayFormat. Other columns use OnGetText when it is set, and
    // DisplayFormat otherwise.
    switch (AColumn.Editor) {
    case TEditorKind::CheckBox:
        return AValue.toString();
    case TEditorKind::Color:
        return UF_ColorCellText(AValue);
    default:
        if (AColumn.OnGetText) return AColumn.OnGetText(AValue);
        return UF_CellText(AValue, AColumn.DisplayFormat);
    }
}

// All, and any other kind, lets every row through. Blank counts whitespace-only text as blank.
// Value needs an exact, case-sensitive match with the shown text.
bool passes(const TColumnFilter& AFilter, const QString& AText) {
    switch (AFilter.Kind) {
    case TColumnFilter::Value:
        return AText == AFilter.Text;
    case TColumnFilter::Blank:
        return AText.trimmed().isEmpty();
    case TColumnFilter::NonBlank:
        return !AText.trimmed().isEmpty();
    default:
        return true;
    }
}
} // namespace

// ---- header filters --------------------------------------------------------

void TDBGrid::SetHeaderFilters(bool AOn) {
    // Turning filters off also clears them, so no row stays hidden by a filter whose button is
    // gone.
    headerFilters_ = AOn;
    if (!AOn) ClearFilters();
    horizontalHeader()->viewport()->update();
}

QString TDBGrid::CellText(int ARecNo, int AColumn) const {
    // ARecNo counts the query's visible rows. A column without a field shows an empty text.
    if (!model_ || AColumn < 0 || AColumn >= cols_.size()) return QString();
    const int f = model_->FieldOfColumn(AColumn);
    return f < 0 ? QString() : shownText(cols_[AColumn], q_->RowValue(ARecNo, f));
}

QStringList TDBGrid::FilterValues(int AColumn) const {
    if (!q_ || !q_->Active() || AColumn < 0 || AColumn >= cols_.size()) return {};
    const QString field = cols_[AColumn].FieldName;
    // the rows the other filters let through
    QSet<QString> seen;
    QList<QPair<QVariant, QString>> values;
    // Values are gathered from the raw rows, so a value hidden only by this column's own filter is
    // still offered. The query's Filter and the other columns' filters still apply.
    for (int raw = 0; raw < q_->RawRowCount(); ++raw) {
        if (q_->Filtered() && q_->Filter && !q_->Filter(*q_, raw)) continue;
        bool ok = true;
        for (int c = 0; c < cols_.size() && ok; ++c)
            if (c != AColumn && filters_[c].Kind != TColumnFilter::All)
                ok =
                    passes(filters_[c], shownText(cols_[c], q_->RawValue(raw, cols_[c].FieldName)));
        if (!ok) continue;
        const QVariant v = q_->RawValue(raw, field);
        const QString t = shownText(cols_[AColumn], v);
        // Blank texts and repeated texts are skipped, and the first raw value of each distinct
        // text is kept for sorting.
        if (t.trimmed().isEmpty() || seen.contains(t)) continue;
        seen.insert(t);
        values.append({v, t});
    }
    // numbers and dates by value, texts in the user's collation
    QCollator coll;
    coll.setNumericMode(true);
    std::sort(values.begin(), values.end(), [&](const auto& A, const auto& B) {
        // When the first value is not a string, QVariant::compare decides on Less or Greater.
        // Strings, and pairs that are equal or unordered, fall back to numeric collation of the
        // texts, so "2" comes before "10".
        const QPartialOrdering o = QVariant::compare(A.first, B.first);
        if (A.first.typeId() != QMetaType::QString && o == QPartialOrdering::Less) return true;
        if (A.first.typeId() != QMetaType::QString && o == QPartialOrdering::Greater) return false;
        return coll.compare(A.second, B.second) < 0;
    });
    QStringList out;
    out.reserve(values.size());
    for (const auto& v : values)
        out.append(v.second);
    return out;
}

TColumnFilter TDBGrid::ColumnFilter(int AColumn) const {
    return AColumn >= 0 && AColumn < filters_.size() ? filters_[AColumn] : TColumnFilter();
}

void TDBGrid::SetColumnFilter(int AColumn, const TColumnFilter& AFilter) {
    // An index out of range or an unchanged filter does nothing, so picking the checked menu entry
    // again does not refilter.
    if (AColumn < 0 || AColumn >= filters_.size() || filters_[AColumn] == AFilter) return;
    PostEditor(); // what was typed is posted before rows go out of sight
    filters_[AColumn] = AFilter;
    applyViewFilter();
}

void TDBGrid::ClearFilters() {
    PostEditor();
    bool any = false;
    for (TColumnFilter& f : filters_) {
        any = any || f.Kind != TColumnFilter::All;
        f = TColumnFilter();
    }
    // The view filter is rebuilt only when some filter was set, but the editor is posted either
    // way.
    if (any) applyViewFilter();
}

void TDBGrid::applyViewFilter() {
    if (!q_) return;
    // Columns and filters are copied into the closure, so later changes reach the query only when
    // applyViewFilter runs again.
    struct TActive {
        TGridColumn col;
        TColumnFilter filter;
    };
    QList<TActive> active;
    for (int c = 0; c < cols_.size(); ++c)
        if (filters_[c].Kind != TColumnFilter::All) active.append({cols_[c], filters_[c]});
    // With no active filter, ViewFilter is emptied and only the query's own Filter remains.
    if (active.isEmpty())
        q_->ViewFilter = {};
    else
        q_->ViewFilter = [active](const TQuery& AQuery, int ARaw) {
            for (const TActive& a : active)
                if (!passes(a.filter, shownText(a.col, AQuery.RawValue(ARaw, a.col.FieldName))))
                    return false;
            return true;
        };
    try {
        // An open query gets SetFiltered(true) even when no filter is left; a closed one gets it
        // only when some filter is active. Failures are reported.
        if (q_->Active() || !active.isEmpty()) q_->SetFiltered(true);
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    }
    horizontalHeader()->viewport()->update();
    emit FiltersChanged();
}

void TDBGrid::showFilterMenu(int AColumn) {
    // The menu deletes itself when closed. Each action captures its column and filter by value, so
    // they stay valid after this function returns.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const TColumnFilter now = ColumnFilter(AColumn);
    auto add = [&](const QString& AText, const TColumnFilter& AFilter) {
        QAction* a = menu->addAction(AText);
        a->setCheckable(true);
        a->setChecked(now == AFilter);
        connect(a, &QAction::triggered, this,
                [this, AColumn, AFilter] { SetColumnFilter(AColumn, AFilter); });
    };
    add(QStringLiteral("(전체)"), TColumnFilter());
    add(QStringLiteral("(공백)"), TColumnFilter{TColumnFilter::Blank, {}});
    add(QStringLiteral("(공백 아님)"), TColumnFilter{TColumnFilter::NonBlank, {}});
    const QStringList values = FilterValues(AColumn);
    if (!values.isEmpty()) menu->addSeparator();
    for (const QString& v : values)
        add(v, TColumnFilter{TColumnFilter::Value, v});
    auto* h = static_cast<TGridHeader*>(horizontalHeader());
    const int x = h->sectionViewportPosition(AColumn);
    // The menu opens just below the left edge of the column's header section.
    menu->popup(h->mapToGlobal(QPoint(x, h->height())));
}

// ---- grouping --------------------------------------------------------------

void TDBGrid::GroupBy(const QList<int>& AColumns) {
    if (!model_) return;
    // Invalid and repeated indexes are dropped, keeping the first order, and an unchanged list
    // does nothing. Example: {2, 2, 9} with five columns becomes {2}.
    QList<int> cols;
    for (int c : AColumns)
        if (c >= 0 && c < cols_.size() && !cols.contains(c)) cols.append(c);
    if (cols == GroupColumns()) return;
    // The open editor is posted before the model changes under it. The current record and column
    // are saved so the cursor can be put back afterwards.
    PostEditor();
    const int rec = q_->Active() ? q_->RecNo() : -1;
    const int col = currentIndex().isValid() ? currentIndex().column() : FirstVisibleColumn();
    // widths the user gave the columns survive the change of model
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].Visible && columnWidth(i) > 0) cols_[i].Width = columnWidth(i);
    // The group columns are set before setModel, so the group model already has its lines when the
    // view shows it.
    groups_->SetGroupColumns(cols);
    if (cols.isEmpty()) {
        // Spans belong to group lines, so they are cleared when going back to plain rows.
        if (model() != model_) {
            clearSpans();
            setModel(model_);
        }
    } else if (model() != groups_) {
        setModel(groups_);
    }
    // Reinstalls the delegates for the new mode, restores the saved widths and, when grouped, lays
    // the title spans.
    UP_ApplyColumns();
    // syncing_ keeps the restore from moving the query. Nothing is restored when the record has no
    // line.
    if (rec >= 0 && lineOf(rec) >= 0) {
        syncing_ = true;
        setCurrentIndex(model()->index(lineOf(rec), col));
        syncing_ = false;
    }
    emit GroupingChanged();
}

QList<int> TDBGrid::GroupColumns() const {
    return groups_ ? groups_->GroupColumns() : QList<int>();
}

bool TDBGrid::Grouped() const {
    return groups_ && !groups_->GroupColumns().isEmpty();
}

void TDBGrid::ExpandAll() {
    if (Grouped()) groups_->ExpandAll();
}

void TDBGrid::CollapseAll() {
    if (Grouped()) groups_->CollapseAll();
}

void TDBGrid::resetSpans() {
    clearSpans();
    // Each group line's title cell spans TitleSpan columns from TitleColumn. A span of one or less
    // needs nothing after the clear.
    const int span = groups_->TitleSpan();
    if (span <= 1) return;
    const int col = groups_->TitleColumn();
    for (int line = 0; line < groups_->rowCount(); ++line)
        if (groups_->IsGroupLine(line)) setSpan(line, col, 1, span);
}

// ---- footer ----------------------------------------------------------------

QVariant TDBGrid::FooterValue(int AColumn) const {
    if (!model_ || AColumn < 0 || AColumn >= cols_.size()) return {};
    // All footers are computed in one pass over the visible rows the first time one is asked for
    // after footerValid_ was cleared. They are then served from footer_.
    if (!footerValid_) {
        footer_.fill(QVariant(), cols_.size());
        const int rows = model_->rowCount();
        for (int c = 0; c < cols_.size(); ++c) {
            const TSummaryKind k = cols_[c].FooterSummary;
            const int f = model_->FieldOfColumn(c);
            // Columns with no summary or no field keep a null value, which FooterText shows as
            // empty.
            if (k == TSummaryKind::None || f < 0) continue;
            double sum = 0;
            int count = 0;
            for (int r = 0; r < rows; ++r) {
                const QVariant v = q_->RowValue(r, f);
                if (v.isNull() && k != TSummaryKind::Rows) continue;
                ++count;
                if (k == TSummaryKind::Sum) sum += v.toDouble();
            }
            footer_[c] = k == TSummaryKind::Sum ? QVariant(sum) : QVariant(count);
        }
        footerValid_ = true;
    }
    return footer_.value(AColumn);
}

QString TDBGrid::FooterText(int AColumn) const {
    const QVariant v = FooterValue(AColumn);
    // Counts are formatted as floats as well, through the column's SummaryFormat.
    return v.isNull() ? QString() : UF_FormatFloat(cols_[AColumn].SummaryFormat, v.toDouble());
}
