/*
 * Paints colour cells as a swatch with optional hex text and edits them with a TColorBox whose
 * signals are wired back to the delegate's hooks. createEditor builds the box and connects
 * ColorChanged to commitData, and also to closeEditor when CloseOnChoose is set. setEditorData
 * loads the cell through CellColor, and setModelData writes back only a value that differs. The
 * event filter keeps the editor open while its list or the system colour dialog holds the focus.
 * The std::function members let the owning view restyle cells, track the open editor and see its
 * keys.
 */
#include "core/grid/ColorDelegate.h"

#include "core/grid/GridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

TColorItemDelegate::TColorItemDelegate(QObject* AParent, TColorSet ASet)
    : QStyledItemDelegate(AParent), Set(ASet) {}

// Invalid or null data reads as white (C_White), so an empty cell paints like a white one and
// compares equal to white in setModelData.
int TColorItemDelegate::CellColor(const QModelIndex& AIndex) {
    const QVariant v = AIndex.data(Qt::EditRole);
    return v.isValid() && !v.isNull() ? v.toInt() : TColorBox::C_White;
}

void TColorItemDelegate::initStyleOption(QStyleOptionViewItem* AOption,
                                         const QModelIndex& AIndex) const {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (OnStyle) OnStyle(AOption, AIndex);
}

void TColorItemDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                               const QModelIndex& AIndex) const {
    QStyleOptionViewItem opt(AOption);
    // initStyleOption also runs the OnStyle hook, so the view's colours and font are in place
    // before the text and icon below replace the item's own.
    initStyleOption(&opt, AIndex);
    const int c = CellColor(AIndex);
    // With ShowHex the cell shows UF_ColorCellText. Otherwise only white shows "-", and any other
    // colour shows the swatch alone.
    opt.text =
        ShowHex ? UF_ColorCellText(c) : (c == TColorBox::C_White ? QStringLiteral("-") : QString());
    opt.icon = UF_ColorSwatch(c);
    // The swatch is drawn SwatchWidth by 14 pixels. HasDecoration makes the style draw the icon
    // even though the model supplied none.
    opt.decorationSize = QSize(SwatchWidth, 14);
    opt.features |= QStyleOptionViewItem::HasDecoration;
    // Drawing through the view's own style keeps colour cells consistent with the view's
    // stylesheet. Without a widget, the application style is used.
    const QWidget* w = opt.widget;
    (w ? w->style() : QApplication::style())
        ->drawControl(QStyle::CE_ItemViewItem, &opt, APainter, w);
}

QWidget* TColorItemDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                                          const QModelIndex& AIndex) const {
    auto* box = new TColorBox(AParent, Set);
    box->SetShowHex(ShowHex);
    if (CustomColors) box->SetCustomColors(CustomColors(AIndex));
    // commitData and closeEditor are signals of this delegate, and emitting them needs a non-const
    // object inside this const method.
    auto* self = const_cast<TColorItemDelegate*>(this);
    connect(box, &TColorBox::ColorChanged, self, [self, box] {
        emit self->commitData(box);
        if (self->CloseOnChoose) emit self->closeEditor(box);
    });
    connect(box, &TColorBox::PopupVisibleChanged, self, [self](bool AOpen) {
        if (self->OnPopup) self->OnPopup(AOpen);
    });
    // The popup is queued for the next turn of the event loop, so the list opens only once the
    // view has placed and shown the editor.
    if (OpenListAtOnce && OpenListAtOnce()) QTimer::singleShot(0, box, &QComboBox::showPopup);
    if (OnEditor) OnEditor(box);
    return box;
}

void TColorItemDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    static_cast<TColorBox*>(AEditor)->SetColorValue(CellColor(AIndex));
}

void TColorItemDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                      const QModelIndex& AIndex) const {
    // The box's value is compared with the cell as read by CellColor. An untouched editor on an
    // empty cell therefore holds white and writes nothing.
    const int v = static_cast<TColorBox*>(AEditor)->ColorValue();
    if (CellColor(AIndex) == v) return; // nothing chosen: an empty cell stays empty
    AModel->setData(AIndex, v, Qt::EditRole);
}

bool TColorItemDelegate::eventFilter(QObject* AObj, QEvent* AEvent) {
    // OnEditorKey sees every key press before the base filter acts on Tab, Enter or Escape, which
    // lets the view note an Enter commit first.
    if (AEvent->type() == QEvent::KeyPress && OnEditorKey)
        OnEditorKey(static_cast<QKeyEvent*>(AEvent));
    // the open list or the system colour dialog takes the focus: keep the editor
    if (AEvent->type() == QEvent::FocusOut || AEvent->type() == QEvent::Hide)
        if (auto* box = qobject_cast<TColorBox*>(AObj);
            box &&
            (box->InColorDialog() || (AEvent->type() == QEvent::FocusOut && box->PopupOpen())))
            return false;
    // All other events go to the base filter, including a focus loss while neither the list nor
    // the dialog is open. On FocusOut, the base filter commits and closes the editor.
    return QStyledItemDelegate::eventFilter(AObj, AEvent);
}
