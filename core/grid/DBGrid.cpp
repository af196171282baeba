/*
 * Builds and drives the editable table view over a TQuery: one delegate per editor kind, a
 * group-row delegate, a filtering header, and a stylesheet made from shared styles. SetDataSet
 * creates a TGridModel and a TGroupModel over the query and wires their resets, together with the
 * query's CurrentChanged, so that the grid's current cell and the query's current record follow
 * each other. syncFromQuery and currentChanged both guard with syncing_, so a move made by one is
 * not echoed back by the other. UP_ApplyColumns must run after columns change, to reinstall
 * delegates and section sizes. Editors report themselves through noteEditor, and Enter typed
 * inside them through noteEnter, so that closeEditor can move on to the next cell.
 */
#include "core/grid/DBGrid.h"

#include "core/db/Query.h"
#include "core/grid/ColorDelegate.h"
#include "core/grid/EditorsEx.h"
#include "core/grid/GridHeader.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridStyle.h"
#include "core/grid/GroupModel.h"
#include "core/lib/LarkLib.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

TDBGrid::TDBGrid(QWidget* AParent) : QTableView(AParent), gridLine_(QColor(0xC0, 0xC0, 0xC0)) {
    // delegates_ is indexed by TEditorKind cast to int, and all seven slots are filled here.
    // ColumnDelegate falls back to delegates_[0] for a column out of range.
    delegates_[int(TEditorKind::Text)] = new TTextDelegate(this);
    delegates_[int(TEditorKind::Number)] = new TNumberDelegate(this);
    delegates_[int(TEditorKind::CheckBox)] = new TCheckDelegate(this);
    // Colour cells offer the sixteen-colour set, show the hex value beside a 16-pixel swatch, and
    // take custom colours from their column. Choosing a colour posts it and closes the editor.
    auto* color = new TColorItemDelegate(this, TColorSet::Html16);
    color->ShowHex = true;
    color->SwatchWidth = 16;
    color->CloseOnChoose = true; // a colour is posted at once
    color->CustomColors = [this](const QModelIndex& AIndex) {
        // A column index beyond cols_ gets no custom colours rather than reading out of range.
        return AIndex.column() < cols_.size() ? cols_[AIndex.column()].CustomColors : QList<int>();
    };
    // Routing OnStyle to InitCellStyle gives colour cells the same styles as the cells of other
    // columns.
    color->OnStyle = [this](QStyleOptionViewItem* AOption, const QModelIndex& AIndex) {
        InitCellStyle(AOption, AIndex);
    };
    // Recording the editor makes Editing() true and lets PostEditor commit it.
    color->OnEditor = [this](QWidget* AEditor) { noteEditor(AEditor); };
    // Enter is noted before the delegate's filter commits and closes the editor. closeEditor can
    // then tell an Enter commit apart and move to the next cell.
    color->OnEditorKey = [this](QKeyEvent* AKey) {
        if (AKey->key() == Qt::Key_Return || AKey->key() == Qt::Key_Enter) noteEnter();
    };
    delegates_[int(TEditorKind::Color)] = color;
    delegates_[int(TEditorKind::Date)] = new TDateDelegate(this);
    delegates_[int(TEditorKind::Calc)] = new TCalcDelegate(this);
    delegates_[int(TEditorKind::Ellipsis)] = new TEllipsisDelegate(this);
    groupDelegate_ = new TGroupRowDelegate(this);
    auto* header = new TGridHeader(this);
    setHorizontalHeader(header);
    connect(header, &TGridHeader::FilterButtonClicked, this, &TDBGrid::showFilterMenu);
    // Row headers are hidden, and every row keeps the fixed height set by SetRowHeight.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* h = horizontalHeader();
    h->setSectionsMovable(false);
    // Header clicks and sorting are off, so the rows stay in the query's order and the header's
    // only action is its filter button.
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    setSortingEnabled(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    // AnyKeyPressed starts editing as soon as the user types into a cell. SelectedClicked starts
    // it on a click on the cell that is already current.
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);
    SetRowHeight(22);
    SetHeaderHeight(22);
    // The stylesheet is built now from the grid line colour alone, since no styles have been set
    // yet.
    applyStyleSheet();
}

void TDBGrid::SetDataSet(TQuery* AQuery) {
    // Each call creates new models parented to the grid. Until this runs, UP_ApplyColumns returns
    // early, so columns added before it are applied by the call at the end.
    q_ = AQuery;
    model_ = new TGridModel(AQuery, &cols_, this);
    groups_ = new TGroupModel(model_, &cols_, this);
    setModel(model_);
    connect(q_, &TQuery::CurrentChanged, this, [this] { syncFromQuery(); });
    // The current column is saved before a reset clears the current index. syncFromQuery uses it
    // to put the cursor back in the same column.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { lastColumn_ = currentIndex().column(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset, any open editor is gone and footers are recomputed on demand. While
        // grouped, the cursor is restored by LinesRebuilt once the spans are redone; otherwise it
        // is restored here.
        editor_ = nullptr;
        footerValid_ = false;
        if (!Grouped()) syncFromQuery();
        viewport()->update();
        emit ContentChanged();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        footerValid_ = false;
        emit ContentChanged();
    });
    // Group lines have changed, so spans are laid again and the cursor is moved to the line of the
    // query's record. The signal is ignored while the grid is not grouped.
    connect(groups_, &TGroupModel::LinesRebuilt, this, [this] {
        if (!Grouped()) return;
        resetSpans();
        syncFromQuery();
    });
    // Edit failures raised by the model are shown through the same failure report as other errors.
    connect(model_, &TQueryModel::EditFailed, this,
            [this](const QString& msg) { ReportFailure(msg); });
    UP_ApplyColumns();
}

// filters_ grows together with cols_, so every column has a filter slot. The return value is the
// index of the new column.
int TDBGrid::AddColumn(const TGridColumn& AColumn) {
    cols_.append(AColumn);
    filters_.append(TColumnFilter());
    UP_ApplyColumns();
    return int(cols_.size()) - 1;
}

// Field names match without regard to case, and the first match wins.
int TDBGrid::ColumnIndex(const QString& AFieldName) const {
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStyledItemDelegate* TDBGrid::ColumnDelegate(int AColumn) const {
    if (AColumn < 0 || AColumn >= cols_.size()) return delegates_[0];
    return delegates_[int(cols_[AColumn].Editor)];
}

void TDBGrid::installDelegates() {
    // While grouped, every per-column delegate is removed, so every cell falls to the general
    // delegate set below.
    for (int i = 0; i < cols_.size(); ++i)
        setItemDelegateForColumn(i, Grouped() ? nullptr : ColumnDelegate(i));
    // never none: the view commits editors only while it has a delegate
    setItemDelegate(Grouped() ? groupDelegate_ : delegates_[int(TEditorKind::Text)]);
}

void TDBGrid::UP_ApplyColumns() {
    // Nothing is applied before SetDataSet has created a model.
    if (!model_) return;
    // filters_ is kept at exactly one entry per column.
    filters_.resize(cols_.size());
    // The model is told about changed columns only when its column count differs from the
    // header's.
    if (model_->columnCount() != horizontalHeader()->count()) model_->ColumnsChanged();
    QHeaderView* h = horizontalHeader();
    installDelegates();
    for (int i = 0; i < cols_.size(); ++i) {
        const TGridColumn& c = cols_[i];
        h->setSectionResizeMode(i, c.Fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
        h->resizeSection(i, c.Width);
        setColumnHidden(i, !c.Visible);
    }
    footerValid_ = false;
    // Spans are tied to group lines and column positions, so they are laid again whenever the
    // columns are applied while grouped.
    if (Grouped()) resetSpans();
    viewport()->update();
}

int TDBGrid::FirstVisibleColumn() const {
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].Visible) return i;
    // Returns -1 when no column is visible.
    return -1;
}

void TDBGrid::SetRowHeight(int AHeight) {
    // The minimum is set together with the default. Rows then cannot be dragged below this height,
    // and an earlier, larger minimum does not hold the default above it.
    verticalHeader()->setMinimumSectionSize(AHeight);
    verticalHeader()->setDefaultSectionSize(AHeight);
}

void TDBGrid::SetHeaderHeight(int AHeight) {
    horizontalHeader()->setFixedHeight(AHeight);
}

void TDBGrid::SetGridLineColor(const QColor& AColor) {
    // The grid line colour is part of the stylesheet, so the sheet is rebuilt.
    gridLine_ = AColor;
    applyStyleSheet();
}

void TDBGrid::SetStyles(const TGridStyle* AContent, const TGridStyle* ASelection,
                        const TGridStyle* AHeader) {
    // The grid keeps these pointers and does not own the styles, so the styles must stay alive
    // while the grid uses them.
    content_ = AContent;
    selection_ = ASelection;
    header_ = AHeader;
    // Fonts are copied into the widgets here, so a later change to a style's font shows only after
    // SetStyles is called again.
    if (content_) setFont(content_->Font);
    if (header_) horizontalHeader()->setFont(header_->Font);
    applyStyleSheet();
}

void TDBGrid::SetColumnStyles(const TGridStyle* ADisabled, const TGridStyle* APopup) {
    // These styles are read at paint time through CellStyle, so a repaint is enough.
    disabled_ = ADisabled;
    popup_ = APopup;
    viewport()->update();
}

void TDBGrid::SetGroupRowStyle(const TGridStyle* AStyle) {
    groupRow_ = AStyle;
    viewport()->update();
}

// A column's own Style wins over the read-only style, which wins over the ellipsis style; anything
// else gets the content style, which may be null. Example: a read-only ellipsis column without a
// Style takes disabled_ when it is set, and popup_ otherwise.
const TGridStyle* TDBGrid::CellStyle(int AColumn) const {
    if (AColumn < 0 || AColumn >= cols_.size()) return content_;
    const TGridColumn& c = cols_[AColumn];
    if (c.Style) return c.Style;
    if (c.ReadOnly && disabled_) return disabled_;
    if (c.Editor == TEditorKind::Ellipsis && popup_) return popup_;
    return content_;
}

void TDBGrid::InitCellStyle(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const {
    // A null style leaves the option as the base delegate filled it.
    if (const TGridStyle* s = CellStyle(AIndex.column())) {
        AOption->backgroundBrush = s->Color;
        if (s->TextColor.isValid()) AOption->palette.setColor(QPalette::Text, s->TextColor);
        AOption->font = s->Font;
    }
    // A column's TextColor overrides the text colour of whichever style applied.
    if (AIndex.column() >= 0 && AIndex.column() < cols_.size() &&
        cols_[AIndex.column()].TextColor.isValid())
        AOption->palette.setColor(QPalette::Text, cols_[AIndex.column()].TextColor);
    // The selection style sets only the highlight roles, so it takes effect only on selected
    // cells.
    if (selection_) {
        AOption->palette.setColor(QPalette::Highlight, selection_->Color);
        if (selection_->TextColor.isValid())
            AOption->palette.setColor(QPalette::HighlightedText, selection_->TextColor);
    }
}

void TDBGrid::applyStyleSheet() {
    // One colour draws the grid lines, the outer border and the header section separators.
    const QString line = gridLine_.name();
    QString css =
        QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; }\n").arg(line);
    // Without a content style, the background comes from the platform.
    if (content_)
        css += QStringLiteral("QTableView { background-color: %1; }\n").arg(content_->Color.name());
    if (header_) {
        css += QStringLiteral("QHeaderView::section { background-color: %1; border: none; "
                              "border-right: 1px solid %2; border-bottom: 1px solid %2; "
                              "padding: 0px 2px; ")
                   .arg(header_->Color.name(), line);
        if (header_->TextColor.isValid())
            css += QStringLiteral("color: %1; ").arg(header_->TextColor.name());
        css += QStringLiteral("}\n");
    }
    setStyleSheet(css);
}

void TDBGrid::SetRowSelect(bool AOn) {
    setSelectionBehavior(AOn ? SelectRows : SelectItems);
}

bool TDBGrid::RowSelect() const {
    return selectionBehavior() == SelectRows;
}

void TDBGrid::ReportError(const QString& AText, const QString& ADetail) {
    // An empty ErrorTitle falls back to G_AppTitle.
    UP_MsgError(this, ErrorTitle.isEmpty() ? G_AppTitle : ErrorTitle, AText, ADetail);
}

void TDBGrid::ReportFailure(const QString& ADetail) {
    UP_MsgFailure(this, ErrorTitle.isEmpty() ? G_AppTitle : ErrorTitle, TFailure::Save, ADetail);
}

void TDBGrid::PostEditor() {
    // editor_ is a QPointer, so an editor that has already been deleted reads as null and nothing
    // is posted. commitData runs first, so the value reaches the model before the editor closes.
    if (QWidget* ed = editor_) {
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

int TDBGrid::lineOf(int ARecNo) const {
    // Ungrouped, lines and records share the same numbers. Grouped, the group model maps them, and
    // every caller treats a negative line as a record without a line.
    return Grouped() ? groups_->LineOfRecNo(ARecNo) : ARecNo;
}

int TDBGrid::RecNoOfLine(int ALine) const {
    if (!model_) return -1;
    // Ungrouped, a line past the last row gives -1. Grouped, the group model decides.
    return Grouped() ? groups_->RecNoOfLine(ALine) : (ALine < model_->rowCount() ? ALine : -1);
}

void TDBGrid::FocusCell(int ARecNo, int AColumn) {
    // A negative AColumn means the first visible column. Example: FocusCell(3, -1) with column 0
    // hidden and column 1 visible focuses line lineOf(3) in column 1.
    if (!model_ || ARecNo < 0 || ARecNo >= model_->rowCount()) return;
    const int line = lineOf(ARecNo);
    if (line < 0) return;
    setCurrentIndex(model()->index(line, AColumn < 0 ? FirstVisibleColumn() : AColumn));
}

void TDBGrid::syncFromQuery() {
    // syncing_ stops the setCurrentIndex below from reaching currentChanged and calling MoveTo
    // back on the query.
    if (!q_ || !model_ || syncing_) return;
    // An inactive query has no record to follow.
    const int rec = q_->Active() ? q_->RecNo() : -1;
    if (rec < 0 || rec >= model_->rowCount()) return;
    const int line = lineOf(rec);
    if (line < 0) return;
    const QModelIndex cur = currentIndex();
    // When the cursor is already on the record's line, nothing moves, so the user's column is
    // kept.
    if (cur.isValid() && cur.row() == line) return;
    // The column comes from the current cell, or from lastColumn_ when a reset has cleared the
    // cell. A record being inserted starts at the first visible column when
    // FocusFirstCellOnNewRecord is set.
    int col = cur.isValid() ? cur.column() : lastColumn_;
    if (col < 0 || (q_->State() == TQuery::dsInsert && FocusFirstCellOnNewRecord))
        col = FirstVisibleColumn();
    if (col < 0) return;
    syncing_ = true;
    setCurrentIndex(model()->index(line, col));
    syncing_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
    QTableView::currentChanged(ACurrent, APrevious);
    viewport()->update(); // the ellipsis button follows the focused row
    // Moves made by syncFromQuery or GroupBy are skipped here, so the query is not moved to where
    // it already is.
    if (syncing_ || !q_ || !q_->Active() || !ACurrent.isValid()) return;
    const int rec = RecNoOfLine(ACurrent.row());
    // A group row maps to -1 and leaves the query where it is.
    if (rec < 0 || rec == q_->RecNo()) return;
    syncing_ = true;
    // An exception from MoveTo is reported instead of leaving the view's event handling, and
    // syncing_ is then cleared as usual.
    try {
        q_->MoveTo(rec);
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    }
    syncing_ = false;
}

void TDBGrid::closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) {
    // The Enter flag is taken and cleared before the base call. The move to the next cell happens
    // only after the editor is gone.
    const bool enter = enterCommit_;
    enterCommit_ = false;
    // Only the tracked editor clears editor_, so closing some other editor leaves Editing() as it
    // was.
    if (AEditor == editor_) editor_ = nullptr;
    QTableView::closeEditor(AEditor, AHint);
    if (enter && GoToNextCellOnEnter) moveNextCell();
}

void TDBGrid::moveNextCell() {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return;
    int row = cur.row();
    int col = -1;
    for (int i = cur.column() + 1; i < cols_.size() && col < 0; ++i)
        if (cols_[i].Visible) col = i;
    if (col < 0) {
        if (row + 1 >= model()->rowCount()) return;
        ++row;
        col = FirstVisibleColumn();
    }
    setCurrentIndex(model()->index(row, col));
}

void TDBGrid::appendRow() {
    try {
        // A refusal or failure thrown by Append is shown as a failure report instead of escaping
        // the key handler.
        q_->Append(); // BeforeInsert may refuse
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    }
}

bool TDBGrid::toggleGroupLine(int ALine) {
    // Returns false for any line that is not a group line, so callers fall through to their normal
    // handling. After the toggle, the cursor is put back on that line in the column it had.
    if (!Grouped() || !groups_->IsGroupLine(ALine)) return false;
    const int col = currentIndex().isValid() ? currentIndex().column() : FirstVisibleColumn();
    groups_->SetExpanded(ALine, !groups_->Expanded(ALine));
    setCurrentIndex(model()->index(ALine, col));
    return true;
}

void TDBGrid::keyPressEvent(QKeyEvent* AEvent) {
    // The keypad flag is dropped, so keypad Plus, Minus and Enter count as unmodified keys.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex cur = currentIndex();
    // On a group line, Plus or Right opens a closed group, Minus or Left closes an open one, and
    // Enter toggles either way. Every other key falls through.
    if (Grouped() && cur.isValid() && groups_->IsGroupLine(cur.row()) && mods == Qt::NoModifier) {
        const int k = AEvent->key();
        const bool open = groups_->Expanded(cur.row());
        if (((k == Qt::Key_Plus || k == Qt::Key_Right) && !open) ||
            ((k == Qt::Key_Minus || k == Qt::Key_Left) && open) || k == Qt::Key_Return ||
            k == Qt::Key_Enter) {
            toggleGroupLine(cur.row());
            AEvent->accept();
            return;
        }
    }
    // Alt+Down on an ellipsis column, while not editing, calls the ellipsis delegate's Press for
    // the current cell.
    if (mods == Qt::AltModifier && AEvent->key() == Qt::Key_Down && !Editing() && cur.isValid() &&
        cur.column() < cols_.size() && cols_[cur.column()].Editor == TEditorKind::Ellipsis) {
        static_cast<TEllipsisDelegate*>(delegates_[int(TEditorKind::Ellipsis)])->Press(cur);
        AEvent->accept();
        return;
    }
    if (mods == Qt::NoModifier && !Editing() && model_) {
        switch (AEvent->key()) {
        case Qt::Key_Down:
            // Down on the last row appends only for an active, writable, ungrouped query.
            // Everywhere else, Down moves as usual.
            if (AppendOnDown && !Grouped() && q_->Active() && !q_->ReadOnly &&
                cur.row() == model_->rowCount() - 1) {
                appendRow();
                AEvent->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter outside an editor either moves on, as an Enter commit does, or emits
            // EnterPressed. In both cases the key is consumed here.
            if (GoToNextCellOnEnter)
                moveNextCell();
            else
                emit EnterPressed();
            AEvent->accept();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(AEvent);
}

void TDBGrid::mousePressEvent(QMouseEvent* AEvent) {
    if (Grouped() && AEvent->button() == Qt::LeftButton) {
        // While grouped, a left click inside a group line's mark toggles that group, and clicks
        // elsewhere select as usual. The mark's rectangle comes from the title column's cell and
        // the group level.
        const QModelIndex i = indexAt(AEvent->position().toPoint());
        if (i.isValid() && groups_->IsGroupLine(i.row()) &&
            TGroupRowDelegate::MarkRect(visualRect(model()->index(i.row(), groups_->TitleColumn())),
                                        groups_->GroupLevel(i.row()))
                .contains(AEvent->position().toPoint())) {
            toggleGroupLine(i.row());
            AEvent->accept();
            return;
        }
    }
    QTableView::mousePressEvent(AEvent);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    if (Grouped()) {
        const QModelIndex i = indexAt(AEvent->position().toPoint());
        // A double click anywhere on a group line toggles it. On data lines it goes to the base
        // view, which can start editing.
        if (i.isValid() && toggleGroupLine(i.row())) {
            AEvent->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(AEvent);
}

void TDBGrid::paintEvent(QPaintEvent* AEvent) {
    QTableView::paintEvent(AEvent);
    // The empty text is painted only when it is set and there is no model yet or the model has no
    // rows.
    if (EmptyText.isEmpty() || (model_ && model_->rowCount() > 0)) return;
    QPainter p(viewport());
    p.setFont(content_ ? content_->Font : font());
    p.setPen(QColor(0x80, 0x80, 0x80));
    // The empty text is drawn in grey in the content font, centred near the top and inset 4 pixels
    // at the sides and 8 from the top.
    p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
               EmptyText);
}
