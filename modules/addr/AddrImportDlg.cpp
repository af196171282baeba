/*
 * A dialog for loading, checking and editing contacts before they go into the address book. A
 * chosen file is parsed by UF_ParseAddrFile into TAddrImportModel, a flat table of string lists
 * shown in TImportGrid. Cells can be edited, two columns through TListDelegate drop-downs, and
 * Down on the last row appends a blank row. The store button commits any open editor, pads the
 * rows and passes them to UF_StoreAddrRows with the rule chosen in cbxDup, asking per duplicate
 * name under the ask rule; r_OK is set once a store succeeds.
 */
#include "modules/addr/AddrImportDlg.h"

#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "modules/addr/AddrFrm.h"
#include "modules/addr/AddrImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The header caption and default pixel width of one grid column.
struct TImportColumn {
    const char16_t* Caption;
    int Width;
};
// One entry per field of C_AddrImportFields, in the same order; kColumnCount sizes the model and
// the padding of rows before storing.
const TImportColumn kColumns[] = {{u"성 명", 96},
                                  {u"성별", 48},
                                  {u"년", 36},
                                  {u"월", 20},
                                  {u"일", 20},
                                  {u"음/양", 48},
                                  {u"구 분", 96},
                                  {u"우편번호(집)", 85},
                                  {u"주소(집)", 280},
                                  {u"회사명", 120},
                                  {u"부서", 96},
                                  {u"직책", 96},
                                  {u"우편번호(회사)", 98},
                                  {u"주소(회사)", 280},
                                  {u"Tel.1", 112},
                                  {u"Tel.2", 112},
                                  {u"Tel.3", 112},
                                  {u"Tel.4", 112},
                                  {u"E-Mail", 120},
                                  {u"홈페이지", 120},
                                  {u"등록일자", 82},
                                  {u"비 고", 280}};
constexpr int kColumnCount = int(std::size(kColumns));

// A drop-down of fixed texts for one column.
class TListDelegate : public QStyledItemDelegate {
public:
    TListDelegate(const QStringList& AItems, QObject* AParent)
        : QStyledItemDelegate(AParent), items_(AItems) {}
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* c = new QComboBox(AParent);
        c->addItems(items_);
        return c;
    }
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
        auto* c = static_cast<QComboBox*>(AEditor);
        // findText gives -1 for text not in the list; max turns that into 0, so an empty or
        // unknown cell opens on the first item.
        c->setCurrentIndex(std::max(0, c->findText(AIndex.data().toString())));
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override {
        // The cell ends as one of the items once edited, whatever it held before.
        AModel->setData(AIndex, static_cast<QComboBox*>(AEditor)->currentText());
    }

private:
    QStringList items_;
};

// The import grid: Enter moves on to the next cell (also out of an open
// editor, whose value is kept); an empty grid says so.
class TImportGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Moves right, wrapping to column 0 of the next row; it stays put on the last cell or when
    // nothing is current. In the 22-column grid, (0, 21) moves to (1, 0).
    void MoveNextCell() {
        const QModelIndex cur = currentIndex();
        if (!cur.isValid() || !model()) return;
        int row = cur.row(), col = cur.column() + 1;
        if (col >= model()->columnCount()) {
            if (row + 1 >= model()->rowCount()) return;
            ++row;
            col = 0;
        }
        setCurrentIndex(model()->index(row, col));
    }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override {
        const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked out so both Enter keys count; with
        // Shift or Ctrl the base handles the key. While editing, the key belongs to the editor and
        // closeEditor does the move.
        if (enter && (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            state() != EditingState) {
            MoveNextCell();
            AEvent->accept();
            return;
        }
        QTableView::keyPressEvent(AEvent);
    }
    void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override {
        // an editor's delegate ends with "submit" when Enter was pressed in it
        QTableView::closeEditor(AEditor, AHint == QAbstractItemDelegate::SubmitModelCache
                                             ? QAbstractItemDelegate::NoHint
                                             : AHint);
        if (AHint == QAbstractItemDelegate::SubmitModelCache) MoveNextCell();
    }
    void paintEvent(QPaintEvent* AEvent) override {
        QTableView::paintEvent(AEvent);
        // The placeholder is drawn over the viewport after the base painting, only when there is
        // no model or no row.
        if (model() && model()->rowCount() > 0) return;
        QPainter p(viewport());
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("<표시할 자료가 없습니다!>"));
    }
};

// Room for ADigits digits in a cell of AView (its font, the cell's margins).
int UF_DigitsWidth(const QTableView* AView, int ADigits) {
    // Adds the style's focus-frame margin plus one on each side and 2 more: a metric of 2 gives
    // 2*(2+1)+2 = 8 pixels; '8' is measured for each digit.
    const int margin =
        2 * (AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AView) + 1) + 2;
    return AView->fontMetrics().horizontalAdvance(QString(ADigits, u'8')) + margin;
}
} // namespace

TAddrImportModel::TAddrImportModel(QObject* AParent) : QAbstractTableModel(AParent) {}

int TAddrImportModel::rowCount(const QModelIndex& AParent) const {
    // A flat table: only the root index has rows, and likewise for columns.
    return AParent.isValid() ? 0 : int(rows_.size());
}

int TAddrImportModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : kColumnCount;
}

QVariant TAddrImportModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::EditRole)) return {};
    // value() gives an empty string for a column past the end of a short row.
    const QString v = rows_[AIndex.row()].value(AIndex.column());
    // a remark of several lines shows its first line in the cell
    if (ARole == Qt::DisplayRole && v.contains(u'\n'))
        return v.section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral(" …");
    return v;
}

bool TAddrImportModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    if (!AIndex.isValid() || ARole != Qt::EditRole) return false;
    QStringList& r = rows_[AIndex.row()];
    // Padding first keeps the column index in range for rows shorter than the grid.
    while (r.size() < kColumnCount)
        r << QString();
    r[AIndex.column()] = AValue.toString();
    emit dataChanged(AIndex, AIndex);
    return true;
}

QVariant TAddrImportModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole != Qt::DisplayRole) return {};
    // Rows are numbered from 1.
    if (AOrientation == Qt::Vertical) return ASection + 1;
    return ASection >= 0 && ASection < kColumnCount ? QString::fromUtf16(kColumns[ASection].Caption)
                                                    : QVariant();
}

Qt::ItemFlags TAddrImportModel::flags(const QModelIndex& AIndex) const {
    // Every cell is editable.
    return QAbstractTableModel::flags(AIndex) | Qt::ItemIsEditable;
}

void TAddrImportModel::SetRows(const QList<QStringList>& ARows) {
    // A reset, because the whole list is replaced at once.
    beginResetModel();
    rows_ = ARows;
    endResetModel();
}

void TAddrImportModel::AppendRow() {
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size()));
    // A new row holds kColumnCount empty strings.
    rows_ << QStringList(kColumnCount);
    endInsertRows();
}

TdlgAddrImport::TdlgAddrImport(TdmMain* ADM, QWidget* AParent) : TdlgPopup(AParent), dm_(ADM) {
    setObjectName(QStringLiteral("dlgAddrImport"));
    setWindowTitle(QStringLiteral("주소록 가져오기"));
    resize(900, 520);
    auto* top = new QWidget(this);
    top->setFixedHeight(33);
    btnFile = new QPushButton(QStringLiteral("주소록 파일선택"), top);
    btnFile->setGeometry(4, 4, 110, 25);
    cbxDup = new TAddrCombo(top);
    // The items follow TAddrDupRule (drAsk 0 to drAddAnother 3), because currentIndex() is passed
    // as the rule to UF_StoreAddrRows; reordering them needs the enum changed with them.
    cbxDup->addItems({QStringLiteral("성명 중복 처리 묻기"),
                      QStringLiteral("모두 이전 자료로 보존"),
                      QStringLiteral("모두 최신 자료로 변경"), QStringLiteral("성명 중복 처리")});
    cbxDup->setGeometry(118, 5, 160, 23);
    // Tag is 1 while the list is open and 0 once it closes.
    cbxDup->OnPopup = [this](bool AOpen) { Tag = AOpen ? 1 : 0; };
    ckxTitle = new QCheckBox(QStringLiteral("첫번째 자료 타이틀 처리"), top);
    ckxTitle->setChecked(true);
    ckxTitle->setGeometry(286, 5, 180, 23);
    btnStore = new QPushButton(QStringLiteral("주소록에 등록"), top);
    btnStore->setGeometry(470, 4, 100, 25);
    btnClose = new QPushButton(QStringLiteral("닫기(&X)"), top);
    btnClose->setFixedSize(75, 25);
    // With autoDefault off, Enter pressed in the grid is not taken as a press of one of these
    // buttons.
    for (QPushButton* b : {btnFile, btnStore, btnClose})
        b->setAutoDefault(false);

    tblImport = new TAddrImportModel(this);
    cxgImport = new TImportGrid(this);
    cxgImport->setModel(tblImport);
    cxgImport->verticalHeader()->setDefaultSectionSize(22);
    cxgImport->verticalHeader()->setMinimumSectionSize(22);
    cxgImport->horizontalHeader()->setFixedHeight(22);
    cxgImport->setSortingEnabled(false);
    cxgImport->horizontalHeader()->setSectionsMovable(false);
    // year, month and day are never cut short: at least as wide as their
    // digits in the font in use
    cxgImport->setTextElideMode(Qt::ElideNone);
    // Columns 2 to 4 get at least room for 4, 2 and 2 digits in the current font, and never less
    // than their listed width.
    for (int i = 0; i < kColumnCount; ++i)
        cxgImport->setColumnWidth(
            i, i >= 2 && i <= 4
                   ? std::max(kColumns[i].Width, UF_DigitsWidth(cxgImport, i == 2 ? 4 : 2))
                   : kColumns[i].Width);
    cxgImport->setItemDelegateForColumn(
        1, new TListDelegate({QStringLiteral("남자"), QStringLiteral("여자")}, cxgImport));
    cxgImport->setItemDelegateForColumn(
        5, new TListDelegate({QStringLiteral("음력"), QStringLiteral("양력")}, cxgImport));
    // AnyKeyPressed opens an editor on the first typed key.
    cxgImport->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(top);
    lay->addWidget(cxgImport, 1);

    connect(btnFile, &QPushButton::clicked, this, &TdlgAddrImport::btnFileClick);
    connect(btnStore, &QPushButton::clicked, this, &TdlgAddrImport::btnStoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Only focus moves within this dialog are handled: Tag is 1 while the grid or an editor inside
    // it has focus, 0 for any other widget of the dialog.
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        if (!isAncestorOf(ANow)) return;
        Tag = ANow == cxgImport || cxgImport->isAncestorOf(ANow) ? 1 : 0;
    });
}

void TdlgAddrImport::resizeEvent(QResizeEvent* AEvent) {
    TdlgPopup::resizeEvent(AEvent);
    // The 75-pixel close button at width() - 80 keeps a 5-pixel gap to the right edge as the
    // dialog resizes.
    btnClose->move(width() - 80, 4);
}

void TdlgAddrImport::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Each time the dialog is shown, the rule returns to asking.
    cbxDup->setCurrentIndex(0);
}

bool TdlgAddrImport::FormKeyDown(QKeyEvent* AEvent) {
    // Down on the last row of the grid adds an empty row to fill by hand
    if (AEvent->key() == Qt::Key_Down && AEvent->modifiers() == Qt::NoModifier &&
        !AEvent->isAutoRepeat() && cxgImport->hasFocus() &&
        cxgImport->currentIndex().row() == tblImport->rowCount() - 1) {
        tblImport->AppendRow();
        cxgImport->setCurrentIndex(tblImport->index(tblImport->rowCount() - 1, 0));
        // true consumes the key so it is not handled again.
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}

void TdlgAddrImport::btnFileClick() {
    cxgImport->setFocus();
    const QString file = UF_OpenFileDialog(this, QStringLiteral("주소록 파일선택"), QString(),
                                           QStringLiteral("Text Files (*.txt);;All Files (*)"));
    // An empty name means the file dialog was cancelled and the grid is left as it was.
    if (!file.isEmpty()) UF_LoadFile(file);
}

bool TdlgAddrImport::UF_LoadFile(const QString& AFile) {
    QFile f(AFile);
    // The message shows the path and Qt's error text, and false is returned.
    if (!f.open(QIODevice::ReadOnly)) {
        UP_MsgError(this, windowTitle(), QStringLiteral("파일을 열 수 없습니다!"),
                    AFile + QStringLiteral("\r\n") + f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // An empty file is not parsed and gives no message.
    if (bytes.isEmpty()) return true; // the grid stays as it was
    // The checkbox decides whether the first line is taken as a title.
    const TAddrImportParse parsed = UF_ParseAddrFile(bytes, ckxTitle->isChecked());
    QList<QStringList> rows;
    rows.reserve(parsed.Rows.size());
    for (const TAddrImportRow& r : parsed.Rows)
        rows << r.Fields;
    // The grid is replaced even when nothing was parsed, which leaves it empty.
    cxgImport->setUpdatesEnabled(false);
    tblImport->SetRows(rows);
    cxgImport->setUpdatesEnabled(true);
    // With no rows, NoRows is followed by at most 20 errors. With rows, the count of skipped lines
    // and their first 20 are shown, plus a line for the rest, so 25 errors show 20 lines and "… 외
    // 5줄".
    if (parsed.Rows.isEmpty()) {
        QStringList why{parsed.NoRows};
        why << parsed.Errors.mid(0, 20);
        UP_MsgError(this, windowTitle(), QStringLiteral("가져올 자료가 없습니다!"),
                    why.join(QStringLiteral("\r\n")));
    } else if (!parsed.Errors.isEmpty()) {
        QStringList shown = parsed.Errors.mid(0, 20);
        if (parsed.Errors.size() > 20)
            shown << QStringLiteral("... 외 %1줄").arg(parsed.Errors.size() - 20);
        UP_MsgError(
            this, windowTitle(),
            QStringLiteral("읽지 못한 줄은 제외되었습니다! [ %1 줄 ]").arg(parsed.Errors.size()),
            shown.join(QStringLiteral("\r\n")));
    }
    return true;
}

void TdlgAddrImport::btnStoreClick() {
    cxgImport->setFocus();
    // leaving the current cell commits an open cell editor
    const QModelIndex cur = cxgImport->currentIndex();
    cxgImport->setCurrentIndex(QModelIndex());
    cxgImport->setCurrentIndex(cur);
    // An empty grid is refused before the confirmation question.
    if (tblImport->rowCount() == 0) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("처리할 내용이 없습니다!"));
        return;
    }
    if (UF_MsgYesNo(this, windowTitle(),
                    QStringLiteral("현재의 내용을 주소록으로 등록하시겠습니까?"), false) != C_IdYes)
        return;
    // Each row is padded to kColumnCount before storing.
    QList<QStringList> rows = tblImport->Rows();
    for (QStringList& r : rows)
        while (r.size() < kColumnCount)
            r << QString();
    const int stored =
        UF_StoreAddrRows(dm_, this, rows, cbxDup->currentIndex(), [this](const QString& AName) {
            u_Name = AName;
            return UF_MsgYesNo(this, windowTitle(),
                               QStringLiteral("동일한 이름이 존재합니다!\r\n변경하시겠습니까? [") +
                                   AName + u']',
                               false) == C_IdYes;
        });
    // The store has reported its failure; the dialog stays open with the rows unchanged.
    if (stored < 0) return;
    // This is also reached when 0 rows were stored because every row was skipped.
    r_OK = true;
    UP_MsgInfo(this, windowTitle(), QStringLiteral("처리되었습니다!"));
}
