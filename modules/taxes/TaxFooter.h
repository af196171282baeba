#pragma once
#include <QStringList>
#include <QWidget>

class QTableView;

// The line under the bill grid: texts aligned under the grid's columns
// (the row count under the first, the sums under the amounts), following the
// columns as they are resized or scrolled.
class TTaxFooter : public QWidget {
    Q_OBJECT
public:
    explicit TTaxFooter(QTableView* AGrid, QWidget* AParent = nullptr);
    // One text per grid column; empty texts leave their column blank.
    void SetTexts(const QStringList& ATexts);
    const QStringList& Texts() const { return texts_; }
    QColor Background, TextColor;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QTableView* grid_;
    QStringList texts_;
};
