/*
 * Two colour dialogs. TdlgGetColor picks one colour from a colour box preset with r_Color and the
 * stored custom colours. TdlgColorTable edits that stored custom colour list in a one-column grid.
 * Both keep Tag set while a colour list or the grid holds the focus. The table tracks edits in
 * u_Modified, and the leave step writes the list back only when it has changed.
 */
#include "core/ColorDlg.h"

#include "core/grid/ColorDelegate.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace {

QPushButton* newButton(QWidget* AParent, const QString& AText, const QRect& AGeom) {
    auto* b = new QPushButton(AText, AParent);
    b->setGeometry(AGeom);
    b->setAutoDefault(false); // Enter moves between controls, never presses
    return b;
}

// The colour list: Enter goes to the next row, an empty list says what it is for.
class TColorGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override {
        // Records whether a mouse click started this edit; the delegate reads it through
        // OpenListAtOnce.
        setProperty("mouseEdit", ATrigger == DoubleClicked || ATrigger == SelectedClicked);
        return QTableWidget::edit(AIndex, ATrigger, AEvent);
    }
    void keyPressEvent(QKeyEvent* AEvent) override {
        const int k = AEvent->key();
        // Plain Enter outside an editor moves to column 0 of the next row; on the last row it does
        // nothing.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && AEvent->modifiers() == Qt::NoModifier &&
            state() != EditingState) {
            if (currentRow() + 1 < rowCount()) setCurrentCell(currentRow() + 1, 0);
            return;
        }
        QTableWidget::keyPressEvent(AEvent);
    }
    void paintEvent(QPaintEvent* AEvent) override {
        QTableWidget::paintEvent(AEvent);
        // With rows present nothing extra is drawn. An empty grid shows its purpose at the top.
        if (rowCount() > 0) return;
        QPainter p(viewport());
        p.setPen(QColor(Qt::gray));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("색 상 표"));
    }
};

} // namespace

TdlgGetColor::TdlgGetColor(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("색상 선택"));
    setFixedSize(232, 89);
    setModal(true);
    Label2 = new QLabel(QStringLiteral("색 상"), this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("QLabel { color: #808080; background: #F5F5F5; }"));
    Label2->setGeometry(16, 20, 41, 12);
    cbxColor = new TColorBox(this, TColorSet::X11);
    cbxColor->setGeometry(61, 16, 156, 22);
    btnOK = newButton(this, QStringLiteral("확인(&O)"), QRect(60, 48, 77, 27));
    btnCancel = newButton(this, QStringLiteral("취소(&X)"), QRect(140, 48, 77, 27));
    connect(btnOK, &QPushButton::clicked, this, &TdlgGetColor::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tag is 1 while the colour box's list is open.
    connect(cbxColor, &TColorBox::PopupVisibleChanged, this, [this](bool AOpen) { Tag = AOpen; });
}

void TdlgGetColor::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // A spontaneous show, such as restoring a minimised window, keeps the current choice. A show
    // by the program reloads the custom colours and presets r_Color, which the caller sets
    // beforehand.
    if (AEvent->spontaneous()) return;
    cbxColor->SetCustomColors(UF_ReadCustomColors());
    cbxColor->SetColorValue(r_Color);
    cbxColor->setFocus();
}

void TdlgGetColor::btnOKClick() {
    r_Color = cbxColor->ColorValue();
    r_OK = true;
    accept();
}

TdlgColorTable::TdlgColorTable(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("색상표 등록"));
    setFixedSize(245, 313);
    setModal(true);
    cxgMaster = new TColorGrid(0, 1, this);
    cxgMaster->setGeometry(12, 12, 133, 289);
    cxgMaster->horizontalHeader()->hide();
    cxgMaster->verticalHeader()->hide();
    cxgMaster->horizontalHeader()->setStretchLastSection(true);
    cxgMaster->verticalHeader()->setDefaultSectionSize(22);
    cxgMaster->setSelectionMode(QAbstractItemView::SingleSelection);
    cxgMaster->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: silver; }"));
    // A double click, a click on the selected cell, the edit key or typing opens the colour
    // editor.
    cxgMaster->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    auto* delegate = new TColorItemDelegate(cxgMaster, TColorSet::X11);
    delegate->OnPopup = [this](bool) { updateTag(); };
    // edited by the mouse: the list opens at once
    delegate->OpenListAtOnce = [this] { return cxgMaster->property("mouseEdit").toBool(); };
    cxgMaster->setItemDelegate(delegate);
    btnNew = newButton(this, QStringLiteral("등록(&N)"), QRect(156, 12, 81, 27));
    btnDel = newButton(this, QStringLiteral("삭제(&D)"), QRect(156, 44, 81, 27));
    btnSave = newButton(this, QStringLiteral("저장(&S)"), QRect(156, 76, 81, 27));
    btnClose = newButton(this, QStringLiteral("닫기(&X)"), QRect(156, 274, 81, 27));
    connect(btnNew, &QPushButton::clicked, this, &TdlgColorTable::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TdlgColorTable::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TdlgColorTable::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cxgMaster, &QTableWidget::itemChanged, this, [this] { u_Modified = true; });
    // Tag is recomputed on every focus change in the application.
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this] { updateTag(); });
}

// children lose the focus while they are destroyed, after the grid is gone
TdlgColorTable::~TdlgColorTable() {
    disconnect(u_FocusConn);
}

void TdlgColorTable::updateTag() {
    QWidget* f = QApplication::focusWidget();
    // True while the grid or its editor has the focus, or while any popup, such as the delegate's
    // colour list, is open.
    Tag = (f && (f == cxgMaster || cxgMaster->isAncestorOf(f))) ||
          QApplication::activePopupWidget() != nullptr;
}

void TdlgColorTable::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Shown) return;
    u_Shown = true;
    // Signals are blocked while filling, so loading the stored colours does not count as an edit.
    const QSignalBlocker block(cxgMaster);
    const QList<int> colors = UF_ReadCustomColors();
    // One row per stored colour. An empty list leaves the grid empty, showing its placeholder.
    cxgMaster->setRowCount(int(colors.size()));
    for (int i = 0; i < colors.size(); ++i) {
        auto* item = new QTableWidgetItem;
        item->setData(Qt::EditRole, colors[i]);
        cxgMaster->setItem(i, 0, item);
    }
    if (!colors.isEmpty()) cxgMaster->setCurrentCell(0, 0);
    u_Modified = false;
    cxgMaster->setFocus();
}

QList<int> TdlgColorTable::UF_Colors() const {
    QList<int> out;
    for (int i = 0; i < cxgMaster->rowCount(); ++i)
        out << TColorItemDelegate::CellColor(cxgMaster->model()->index(i, 0));
    return out;
}

void TdlgColorTable::btnNewClick() {
    cxgMaster->setFocus();
    const int row = cxgMaster->rowCount();
    {
        // The blocked insert raises no itemChanged, so the change is flagged by hand.
        const QSignalBlocker block(cxgMaster);
        cxgMaster->insertRow(row);
        cxgMaster->setItem(row, 0, new QTableWidgetItem);
    }
    cxgMaster->setCurrentCell(row, 0);
    u_Modified = true;
}

void TdlgColorTable::btnDelClick() {
    cxgMaster->setFocus();
    if (cxgMaster->rowCount() == 0) return;
    // Only the current row is removed, and only after confirmation.
    if (UF_MsgYesNo(this, G_AppTitle, QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) ==
            6 &&
        cxgMaster->currentRow() >= 0)
        cxgMaster->removeRow(cxgMaster->currentRow());
    u_Modified = true;
}

void TdlgColorTable::btnSaveClick() {
    cxgMaster->setFocus();
    UP_SaveData(true);
}

bool TdlgColorTable::UP_SaveData(bool AShowMsg) {
    // an emptied grid keeps the stored list
    if (cxgMaster->rowCount() == 0) return true;
    // A failed write shows the settings path and keeps u_Modified set, so the next leave tries to
    // save again.
    if (!UF_WriteCustomColors(UF_Colors())) {
        UP_MsgFailure(this, G_AppTitle, TFailure::Save,
                      QStringLiteral("설정 파일에 쓸 수 없습니다: ") + UF_UserIniPath());
        return false;
    }
    u_Modified = false;
    if (AShowMsg) UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

bool TdlgColorTable::FormKeyDown(QKeyEvent* AEvent) {
    if (UF_EditKeys(
            AEvent, [this] { btnNewClick(); }, [this] { btnDelClick(); },
            [this] { btnSaveClick(); }))
        return true;
    return TdlgPopup::FormKeyDown(AEvent);
}

bool TdlgColorTable::UF_SaveOnLeave() {
    // An unchanged table closes without writing.
    return !u_Modified || UP_SaveData(false);
}

void TdlgColorTable::UP_DropOnLeave() {
    // Leaving without saving clears the flag; the stored list is untouched.
    u_Modified = false;
}
