#pragma once
#include <QHeaderView>

class TDBGrid;

// The column headers of a TDBGrid: a filter button at the right of each
// filterable column (filled while its filter is set) and, when the grid
// allows it, dragging a header out to the group-by box.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridHeader(TDBGrid* AGrid);
    bool DragToGroup = false;
    // The filter button of a section, in header coordinates (empty: none).
    QRect FilterButtonRect(int ASection) const;

signals:
    void FilterButtonClicked(int ASection);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    TDBGrid* grid_;
    int pressed_ = -1; // section pressed for a drag
    QPoint pressPos_;
};
