/*
 * Turns the grid model's rows into the lines of a grouped view. rebuild sorts the record numbers
 * by the group columns' values, then walks that order to open and close nested groups and sum the
 * summary columns; buildLines then lays out the group lines and record lines, skipping what
 * collapsed groups hide. A group line is stored in lines_ as a negative number pointing into
 * groups_, and a record line as the record's row. Collapsed state is kept by each group's key, a
 * path of shown values, so it outlives rebuilds that renumber the groups. Every relayout is
 * wrapped in a model reset and followed by LinesRebuilt.
 */
#include "core/grid/GroupModel.h"

#include "core/db/Query.h"
#include "core/grid/GridColumn.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GridModel.h"

#include <algorithm>

namespace {
// Order of group values: nulls first, numbers and dates by value, texts by text.
int compareValues(const QVariant& A, const QVariant& B) {
    // Nulls sort first: with only A null this gives 0 - 1 = -1, and two nulls give 0.
    if (A.isNull() || B.isNull()) return int(B.isNull()) - int(A.isNull());
    const QPartialOrdering o = QVariant::compare(A, B);
    if (o == QPartialOrdering::Less) return -1;
    if (o == QPartialOrdering::Greater) return 1;
    if (o == QPartialOrdering::Equivalent) return 0;
    // Values that QVariant cannot order against each other, such as ones of unrelated types, fall
    // back to comparing their text.
    return A.toString().compare(B.toString());
}
} // namespace

TGroupModel::TGroupModel(TGridModel* ASource, const QList<TGridColumn>* AColumns, QObject* AParent)
    : QAbstractTableModel(AParent), src_(ASource), cols_(AColumns) {
    connect(src_, &QAbstractItemModel::modelReset, this, [this] {
        // With no grouping and no lines left from an earlier grouping, a reset changes nothing
        // here, so the relayout is skipped.
        if (!groupCols_.isEmpty() || !lines_.isEmpty()) relayout();
    });
    // values changed: the rows stay, so one rebuild for a burst of changes
    // (a recomputation posts every row) is enough
    connect(src_, &QAbstractItemModel::dataChanged, this, [this] {
        // The first change queues one relayout and sets pending_; later changes return here until
        // it runs. The queued call checks groupCols_ again because grouping may have been turned
        // off in between.
        if (groupCols_.isEmpty() || pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                if (!groupCols_.isEmpty()) relayout();
            },
            Qt::QueuedConnection);
    });
}

void TGroupModel::SetGroupColumns(const QList<int>& AColumns) {
    groupCols_ = AColumns;
    // Collapsed keys are paths of values under the old group columns, so they mean nothing under
    // new ones.
    collapsed_.clear();
    relayout();
}

void TGroupModel::relayout() {
    beginResetModel();
    // Building between beginResetModel and endResetModel keeps views from reading half-built
    // lines.
    rebuild();
    endResetModel();
    emit LinesRebuilt();
}

void TGroupModel::rebuild() {
    order_.clear();
    groups_.clear();
    TQuery* q = src_->Query();
    if (groupCols_.isEmpty()) { // not in use: nothing is kept
        lines_.clear();
        lineOfRec_.clear();
        return;
    }
    const int rows = src_->rowCount();
    const int ncols = int(cols_->size());
    order_.resize(rows);
    for (int i = 0; i < rows; ++i)
        order_[i] = i;
    // Without an active query there are no values to group on: order_ stays the identity and
    // groups_ stays empty, so buildLines lists the records flat with no group lines.
    if (!q->Active()) {
        buildLines();
        return;
    }
    // the values grouped on, read once
    const int levels = int(groupCols_.size());
    // Flat row-major table: the value of record r at level l sits at r * levels + l, so with two
    // levels record 3's second key is at index 7. A grouped column with no field reads as null and
    // therefore sorts first.
    QVector<QVariant> keys(qsizetype(rows) * levels);
    for (int l = 0; l < levels; ++l) {
        const int f = src_->FieldOfColumn(groupCols_[l]);
        for (int r = 0; r < rows; ++r)
            keys[qsizetype(r) * levels + l] = f >= 0 ? q->RowValue(r, f) : QVariant();
    }
    // The stable sort keeps the source order among records whose keys are all equal; the
    // comparator answers true only when A is strictly less at the first level that differs.
    std::stable_sort(order_.begin(), order_.end(), [&](int A, int B) {
        for (int l = 0; l < levels; ++l) {
            const int c =
                compareValues(keys[qsizetype(A) * levels + l], keys[qsizetype(B) * levels + l]);
            if (c != 0) return c < 0;
        }
        return false;
    });
    // summed columns and their fields
    QVector<int> sumFields(ncols, -1);
    // -1 marks a column that adds nothing to the sums and counts.
    for (int c = 0; c < ncols; ++c)
        if (cols_->at(c).GroupSummary != TSummaryKind::None) sumFields[c] = src_->FieldOfColumn(c);

    // groups in pre-order: a level-l group ends where any of the first l+1 keys changes
    QVector<int> open(levels, -1);
    auto sameUpTo = [&](int A, int B, int ALevel) {
        for (int l = 0; l <= ALevel; ++l)
            if (compareValues(keys[qsizetype(A) * levels + l], keys[qsizetype(B) * levels + l]) !=
                0)
                return false;
        return true;
    };
    for (int i = 0; i < rows; ++i) {
        const int rec = order_[i];
        int from = 0; // first level that starts a new group here
        if (i > 0) {
            // from = levels means the record matches the previous one on every key and joins the
            // open groups. Example: previous keys (2023, A) and current (2023, B) give from = 1,
            // so only the inner group closes and a new one opens.
            from = levels;
            for (int l = 0; l < levels; ++l)
                if (!sameUpTo(order_[i - 1], rec, l)) {
                    from = l;
                    break;
                }
        }
        for (int l = from; l < levels; ++l) {
            if (open[l] >= 0) {
                groups_[open[l]].EndRow = i;
                // EndGroup is the index the next group will get, that is the first group after
                // this one's nested groups, since groups are appended in pre-order.
                groups_[open[l]].EndGroup = int(groups_.size());
            }
            for (int m = l + 1; m < levels; ++m)
                if (open[m] >= 0) {
                    groups_[open[m]].EndRow = i;
                    groups_[open[m]].EndGroup = int(groups_.size());
                    // Deeper groups are closed here and set to -1, so the later passes for those
                    // levels only open new groups.
                    open[m] = -1;
                }
            TGroup g;
            g.Level = l;
            g.Column = groupCols_[l];
            g.FirstRow = i;
            const QVariant v = keys[qsizetype(rec) * levels + l];
            g.Text = UF_CellText(v, cols_->at(g.Column).DisplayFormat);
            // open[l - 1] is valid here because the outer level was either kept open or just
            // opened in this loop. The parent key, a U+001F separator and the text make keys
            // differ for the same text under different parents.
            g.Key = l > 0 ? groups_[open[l - 1]].Key + QChar(0x1F) + g.Text : g.Text;
            g.Sums.fill(0, ncols);
            g.Counts.fill(0, ncols);
            open[l] = int(groups_.size());
            groups_.append(g);
        }
        // Each record is added to the open group at every level, so an outer group's sums take in
        // all its nested rows. Null values are skipped, so Counts counts non-null values only.
        for (int l = 0; l < levels; ++l) {
            TGroup& g = groups_[open[l]];
            for (int c = 0; c < ncols; ++c) {
                if (sumFields[c] < 0) continue;
                const QVariant v = q->RowValue(rec, sumFields[c]);
                if (v.isNull()) continue;
                g.Sums[c] += v.toDouble();
                ++g.Counts[c];
            }
        }
    }
    for (int l = 0; l < levels; ++l)
        if (open[l] >= 0) {
            // The groups still open at the end run to the last sorted row.
            groups_[open[l]].EndRow = rows;
            groups_[open[l]].EndGroup = int(groups_.size());
        }
    buildLines();
}

void TGroupModel::buildLines() {
    lines_.clear();
    // lineOfRec_ has one entry per record; entries stay -1 for records hidden in collapsed groups.
    lineOfRec_.fill(-1, order_.size());
    if (groups_.isEmpty()) {
        lines_.reserve(order_.size());
        for (int r = 0; r < order_.size(); ++r) {
            lineOfRec_[order_[r]] = int(lines_.size());
            lines_.append(order_[r]);
        }
        return;
    }
    const int levels = int(groupCols_.size());
    int g = 0;
    while (g < groups_.size()) {
        const TGroup& grp = groups_[g];
        // Group g is written as -g - 1, so group 0 becomes -1 and group 5 becomes -6, keeping
        // every record row, 0 included, non-negative.
        lines_.append(-g - 1);
        if (collapsed_.contains(grp.Key)) {
            // A collapsed group shows only its own line; jumping to EndGroup skips its nested
            // groups and records.
            g = grp.EndGroup;
            continue;
        }
        // Records are listed only under innermost groups; outer groups reach theirs through their
        // nested groups.
        if (grp.Level == levels - 1)
            for (int r = grp.FirstRow; r < grp.EndRow; ++r) {
                lineOfRec_[order_[r]] = int(lines_.size());
                lines_.append(order_[r]);
            }
        ++g;
    }
}

int TGroupModel::rowCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(lines_.size());
}

int TGroupModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : src_->columnCount();
}

int TGroupModel::GroupLevel(int ALine) const {
    return IsGroupLine(ALine) ? groups_[groupOfLine(ALine)].Level : -1;
}

int TGroupModel::RecNoOfLine(int ALine) const {
    return ALine >= 0 && ALine < lines_.size() && lines_[ALine] >= 0 ? lines_[ALine] : -1;
}

int TGroupModel::LineOfRecNo(int ARecNo) const {
    return ARecNo >= 0 && ARecNo < lineOfRec_.size() ? lineOfRec_[ARecNo] : -1;
}

QString TGroupModel::GroupTitle(int ALine) const {
    if (!IsGroupLine(ALine)) return QString();
    const TGroup& g = groups_[groupOfLine(ALine)];
    const QString caption = src_->headerData(g.Column, Qt::Horizontal, Qt::DisplayRole).toString();
    // A caption "Year" and the text "2024" give "Year : 2024".
    return caption + QStringLiteral(" : ") + g.Text;
}

QVariant TGroupModel::GroupSummary(int ALine, int AColumn) const {
    if (!IsGroupLine(ALine) || AColumn < 0 || AColumn >= cols_->size()) return {};
    const TGroup& g = groups_[groupOfLine(ALine)];
    switch (cols_->at(AColumn).GroupSummary) {
    case TSummaryKind::Sum:
        return g.Sums.value(AColumn);
    case TSummaryKind::Count:
        return g.Counts.value(AColumn);
    case TSummaryKind::Rows:
        // Rows counts every record in the group, nulls included, unlike Count.
        return g.EndRow - g.FirstRow;
    default:
        return {};
    }
}

int TGroupModel::TitleColumn() const {
    for (int c = 0; c < cols_->size(); ++c)
        if (cols_->at(c).Visible) return c;
    // With no visible column the title goes to column 0.
    return 0;
}

int TGroupModel::TitleSpan() const {
    // up to the first shown column with a group summary, at least one column
    const int first = TitleColumn();
    int end = first + 1;
    while (end < cols_->size() &&
           !(cols_->at(end).Visible && cols_->at(end).GroupSummary != TSummaryKind::None))
        ++end;
    // With columns 0 to 4 visible and a group summary only on column 3, first is 0 and end stops
    // at 3, so the title spans 3 columns; with no such column it spans to the last column.
    return end - first;
}

QVariant TGroupModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid() || AIndex.row() >= lines_.size()) return {};
    const int line = AIndex.row();
    if (!IsGroupLine(line)) {
        if (ARole == C_RoleGroupLevel) return -1;
        // A record line forwards to the source at that record's row, so its cells look as in the
        // ungrouped grid.
        return src_->data(src_->index(lines_[line], AIndex.column()), ARole);
    }
    const int col = AIndex.column();
    switch (ARole) {
    case C_RoleGroupLevel:
        return GroupLevel(line);
    case C_RoleExpanded:
        return Expanded(line);
    case C_RoleSummary:
        return GroupSummary(line, col);
    case Qt::DisplayRole: {
        if (col == TitleColumn()) return GroupTitle(line);
        const QVariant s = GroupSummary(line, col);
        // Columns without a summary stay empty; the others show the summary formatted with the
        // column's SummaryFormat.
        return s.isNull() ? QVariant()
                          : QVariant(UF_FormatFloat(cols_->at(col).SummaryFormat, s.toDouble()));
    }
    case Qt::TextAlignmentRole:
        if (col == TitleColumn()) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(cols_->at(col).Alignment);
    default:
        return {};
    }
}

QVariant TGroupModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    return src_->headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TGroupModel::flags(const QModelIndex& AIndex) const {
    // grouped lines are read-only
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TGroupModel::Expanded(int ALine) const {
    return IsGroupLine(ALine) && !collapsed_.contains(groups_[groupOfLine(ALine)].Key);
}

void TGroupModel::SetExpanded(int ALine, bool AOn) {
    // Returning early when the state already matches avoids a needless reset.
    if (!IsGroupLine(ALine) || Expanded(ALine) == AOn) return;
    const QString key = groups_[groupOfLine(ALine)].Key;
    if (AOn)
        collapsed_.remove(key);
    else
        collapsed_.insert(key);
    beginResetModel();
    // Only the visible lines change, so the groups and their sums are kept and rebuild is not
    // needed.
    buildLines();
    endResetModel();
    emit LinesRebuilt();
}

void TGroupModel::ExpandAll() {
    collapsed_.clear();
    beginResetModel();
    buildLines();
    endResetModel();
    emit LinesRebuilt();
}

void TGroupModel::CollapseAll() {
    // Nested groups are collapsed too, so expanding an outer group afterwards shows only its child
    // group lines.
    for (const TGroup& g : groups_)
        collapsed_.insert(g.Key);
    beginResetModel();
    buildLines();
    endResetModel();
    emit LinesRebuilt();
}
