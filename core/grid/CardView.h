#pragma once
#include <QHash>
#include <QListView>
#include <QPointer>

class QPlainTextEdit;
class TQuery;
class TQueryModel;
class TCardDelegate;

// One field of a card: lines top to bottom, cells left to right.
struct TCardField {
    enum TKind { Text, Memo, Image };
    QString FieldName; // resolved against the query of SetDataSet
    int Column = -1;   // the model column otherwise
    TKind Kind = Text;
    int Line = 0;
    int Width = 0; // 0: shares what the fixed cells leave
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool Bold = false;
};

// A read-only list of records shown as cards, one under the other, as wide
// as the view. Cells grow with their text up to the view's height minus
// MaxHeightGap; the focused card's clipped memo scrolls in place. A text is
// painted when there are no records.
class TCardView : public QListView {
    Q_OBJECT
public:
    explicit TCardView(QWidget* AParent = nullptr);

    // Shows a query's rows, its current row kept in step with the focused card.
    void SetDataSet(TQuery* AQuery);
    // Or any table model (images in Qt::DecorationRole as QImage).
    void SetSourceModel(QAbstractItemModel* AModel);
    void AddField(const TCardField& AField);

    QString EmptyText;
    int CardWidth = 0;      // least card width; wider views stretch the cards
    int MaxHeightGap = 100; // cells grow up to the view's height minus this
    int CurrentRow() const { return currentIndex().row(); }
    void SetCurrentRow(int ARow);
    // The focused card's texts as the copy command gives them: the cells in
    // order, tab between the cells of a line, a line break between lines.
    QString UF_CardText() const;
    // The text of a cell of the focused card.
    QString UF_FieldText(const QString& AFieldName) const;

signals:
    void CardActivated(); // double-click or Enter on a card
    void CurrentRowChanged(int ARow);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void updateGeometries() override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;

private:
    friend class TCardDelegate;
    struct TCell {
        const TCardField* Field;
        QRect Rect;
    };
    // The cells of row ARow laid out at width AWidth from (0, 0); the height in AHeight.
    QList<TCell> layoutCard(int ARow, int AWidth, int& AHeight) const;
    QVariant cellValue(int ARow, const TCardField& AField, int ARole = Qt::DisplayRole) const;
    int columnOf(const TCardField& AField) const;
    int cardWidth() const;
    int maxCellHeight() const;
    void resetSizes();
    void placeMemo();
    bool textClipped(int ARow, const TCell& ACell) const;

    QList<TCardField> fields_;
    TQuery* q_ = nullptr;
    TQueryModel* ownModel_ = nullptr;
    TCardDelegate* delegate_;
    mutable QHash<int, int> heights_; // by row, at the current width
    QPointer<QPlainTextEdit> memo_;
    bool syncing_ = false;
};
