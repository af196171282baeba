#include "core/grid/DBGrid.h"

#include "core/db/Query.h"
#include "core/grid/Editors.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridStyle.h"
#include "core/lib/LarkLib.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {}

TDBGrid::TDBGrid(QWidget* AParent) : QTableView(AParent), gridLine_(QColor(0xC0, 0xC0, 0xC0)) {
    delegates_[int(TEditorKind::Text)] = new TTextDelegate(this);
    delegates_[int(TEditorKind::Number)] = new TNumberDelegate(this);
    delegates_[int(TEditorKind::CheckBox)] = new TCheckDelegate(this);
    delegates_[int(TEditorKind::Color)] = new TColorDelegate(this);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* h = horizontalHeader();
    h->setSectionsMovable(false);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    setSortingEnabled(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    setWordWrap(false);
    SetRowHeight(22);
    SetHeaderHeight(22);
    applyStyleSheet();
}

void TDBGrid::SetDataSet(TQuery* AQuery) {
    q_ = AQuery;
    model_ = new TGridModel(AQuery, &cols_, this);
    setModel(model_);
    connect(q_, &TQuery::CurrentChanged, this, [this] { syncFromQuery(); });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { lastColumn_ = currentIndex().column(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        editor_ = nullptr;
        syncFromQuery();
        viewport()->update();
    });
    connect(model_, &TQueryModel::EditFailed, this,
            [this](const QString& msg) { UP_MsgError(this, G_AppTitle, C_SaveErrText, msg); });
    UP_ApplyColumns();
}

int TDBGrid::AddColumn(const TGridColumn& AColumn) {
    cols_.append(AColumn);
    UP_ApplyColumns();
    return int(cols_.size()) - 1;
}

int TDBGrid::ColumnIndex(const QString& AFieldName) const {
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TDBGrid::UP_ApplyColumns() {
    if (!model_) return;
    if (model_->columnCount() != horizontalHeader()->count()) model_->ColumnsChanged();
    QHeaderView* h = horizontalHeader();
    for (int i = 0; i < cols_.size(); ++i) {
        const TGridColumn& c = cols_[i];
        setItemDelegateForColumn(i, delegates_[int(c.Editor)]);
        h->setSectionResizeMode(i, c.Fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
        h->resizeSection(i, c.Width);
        setColumnHidden(i, !c.Visible);
    }
    viewport()->update();
}

int TDBGrid::FirstVisibleColumn() const {
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].Visible) return i;
    return -1;
}

void TDBGrid::SetRowHeight(int AHeight) {
    verticalHeader()->setMinimumSectionSize(AHeight);
    verticalHeader()->setDefaultSectionSize(AHeight);
}

void TDBGrid::SetHeaderHeight(int AHeight) {
    horizontalHeader()->setFixedHeight(AHeight);
}

void TDBGrid::SetGridLineColor(const QColor& AColor) {
    gridLine_ = AColor;
    applyStyleSheet();
}

void TDBGrid::SetStyles(const TGridStyle* AContent, const TGridStyle* ASelection,
                        const TGridStyle* AHeader) {
    content_ = AContent;
    selection_ = ASelection;
    header_ = AHeader;
    if (content_) setFont(content_->Font);
    if (header_) horizontalHeader()->setFont(header_->Font);
    applyStyleSheet();
}

void TDBGrid::applyStyleSheet() {
    const QString line = gridLine_.name();
    QString css =
        QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; }\n").arg(line);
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

void TDBGrid::PostEditor() {
    if (QWidget* ed = editor_) {
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

void TDBGrid::FocusCell(int ARecNo, int AColumn) {
    if (!model_ || ARecNo < 0 || ARecNo >= model_->rowCount()) return;
    setCurrentIndex(model_->index(ARecNo, AColumn < 0 ? FirstVisibleColumn() : AColumn));
}

void TDBGrid::syncFromQuery() {
    if (!q_ || !model_ || syncing_) return;
    const int rec = q_->Active() ? q_->RecNo() : -1;
    if (rec < 0 || rec >= model_->rowCount()) return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == rec) return;
    int col = cur.isValid() ? cur.column() : lastColumn_;
    if (col < 0 || (q_->State() == TQuery::dsInsert && FocusFirstCellOnNewRecord))
        col = FirstVisibleColumn();
    if (col < 0) return;
    syncing_ = true;
    setCurrentIndex(model_->index(rec, col));
    syncing_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
    QTableView::currentChanged(ACurrent, APrevious);
    if (syncing_ || !q_ || !q_->Active() || !ACurrent.isValid() || ACurrent.row() == q_->RecNo())
        return;
    syncing_ = true;
    try {
        q_->MoveTo(ACurrent.row());
    } catch (const std::exception& e) {
        UP_MsgError(this, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
    syncing_ = false;
}

void TDBGrid::closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) {
    const bool enter = enterCommit_;
    enterCommit_ = false;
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
        if (row + 1 >= model_->rowCount()) return;
        ++row;
        col = FirstVisibleColumn();
    }
    setCurrentIndex(model_->index(row, col));
}

void TDBGrid::appendRow() {
    try {
        q_->Append(); // BeforeInsert may refuse
    } catch (const std::exception& e) {
        UP_MsgError(this, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

void TDBGrid::keyPressEvent(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && !Editing() && model_) {
        switch (AEvent->key()) {
        case Qt::Key_Down:
            if (AppendOnDown && q_->Active() && !q_->ReadOnly &&
                currentIndex().row() == model_->rowCount() - 1) {
                appendRow();
                AEvent->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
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

void TDBGrid::paintEvent(QPaintEvent* AEvent) {
    QTableView::paintEvent(AEvent);
    if (EmptyText.isEmpty() || (model_ && model_->rowCount() > 0)) return;
    QPainter p(viewport());
    p.setFont(content_ ? content_->Font : font());
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
               EmptyText);
}
