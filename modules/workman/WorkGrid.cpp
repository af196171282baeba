#include "modules/workman/WorkGrid.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

class TWorkGrid::TRowPainter : public QStyledItemDelegate {
public:
    explicit TRowPainter(TWorkGrid* AGrid) : QStyledItemDelegate(AGrid), grid_(AGrid) {}
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        QColor back, text;
        grid_->UP_CellColors(AIndex, back, text);
        if (back.isValid()) APainter->fillRect(AOption.rect, back);
        QStyleOptionViewItem opt(AOption);
        if (text.isValid()) opt.palette.setColor(QPalette::Text, text);
        // check boxes and cell buttons take the normal colours, not the cleared ones
        const QPalette normal = QApplication::palette(grid_);
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::Light,
                          QPalette::Midlight, QPalette::ButtonText})
            opt.palette.setColor(role, normal.color(role));
        inner(AIndex)->paint(APainter, opt, AIndex);
    }
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        return inner(AIndex)->sizeHint(AOption, AIndex);
    }

private:
    QAbstractItemDelegate* inner(const QModelIndex& AIndex) const {
        return grid_->TDBGrid::itemDelegateForIndex(AIndex);
    }
    TWorkGrid* grid_;
};

TWorkGrid::TWorkGrid(QWidget* AParent) : TDBGrid(AParent), painter_(new TRowPainter(this)) {
    clear_.Color = Qt::transparent;
}

void TWorkGrid::SetWorkStyles(const TGridStyle* AContent, const TGridStyle* APopup,
                              const TGridStyle* ASelection, const TGridStyle* AHeader) {
    content_ = AContent;
    popup_ = APopup;
    clear_.Font = AContent ? AContent->Font : font();
    SetStyles(AContent, ASelection, AHeader);
}

void TWorkGrid::UP_ClearColumnStyles() {
    for (int i = 0; i < ColumnCount(); ++i)
        Column(i).Style = &clear_;
    UP_ApplyColumns();
}

void TWorkGrid::UP_CellColors(const QModelIndex& AIndex, QColor& ABack, QColor& AText) const {
    const int rec = RecNoOfLine(AIndex.row());
    const TGridStyle* s = rec >= 0 && OnRowStyle ? OnRowStyle(rec) : nullptr;
    if (!s) {
        const int c = AIndex.column();
        const bool ellipsis =
            c >= 0 && c < ColumnCount() && Column(c).Editor == TEditorKind::Ellipsis;
        s = ellipsis && popup_ ? popup_ : content_;
    }
    ABack = s ? s->Color : QColor();
    AText = s ? s->TextColor : QColor();
}

void TWorkGrid::paintEvent(QPaintEvent* AEvent) {
    {
        // the grid's own background is left clear for the rows' colours
        QPainter p(viewport());
        p.fillRect(AEvent->rect(), content_ ? content_->Color : QColor(Qt::white));
    }
    painting_ = true;
    TDBGrid::paintEvent(AEvent);
    painting_ = false;
}

QAbstractItemDelegate* TWorkGrid::itemDelegateForIndex(const QModelIndex& AIndex) const {
    // only the painting goes through the row look; editing stays with the columns' editors
    if (painting_) return painter_;
    return TDBGrid::itemDelegateForIndex(AIndex);
}
