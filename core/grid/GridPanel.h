#pragma once
#include <QFrame>
#include <QWidget>

class TDBGrid;
class QHBoxLayout;
class QLabel;
struct TGridStyle;

// The box above a grid where column headers are dropped to group by them.
// Each grouped column shows as a button; pressing it removes that grouping.
class TGroupByBox : public QFrame {
    Q_OBJECT
public:
    explicit TGroupByBox(TDBGrid* AGrid, QWidget* AParent = nullptr);
    void SetStyle(const TGridStyle* AStyle);
    void Rebuild(); // after the grid's grouping changed

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    TDBGrid* grid_;
    QHBoxLayout* lay_;
    QLabel* hint_;
    const TGridStyle* style_ = nullptr;
};

// The footer under a grid: the footer summaries, each under its column.
class TGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TGridFooter(TDBGrid* AGrid, QWidget* AParent = nullptr);
    void SetStyle(const TGridStyle* AStyle);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TDBGrid* grid_;
    const TGridStyle* style_ = nullptr;
};

// A grid with its group-by box above and its footer below (both hidden
// until asked for).
class TGridPanel : public QWidget {
    Q_OBJECT
public:
    explicit TGridPanel(QWidget* AParent = nullptr);
    TDBGrid* Grid() const { return grid_; }
    TGroupByBox* GroupBox() const { return box_; }
    TGridFooter* Footer() const { return footer_; }
    void SetGroupBoxVisible(bool AOn);
    void SetFooterVisible(bool AOn);
    // Footer and group-box styles (the data module's styFooter, styGroupBox).
    void SetPanelStyles(const TGridStyle* AFooter, const TGridStyle* AGroupBox);

private:
    TDBGrid* grid_;
    TGroupByBox* box_;
    TGridFooter* footer_;
};

// Mime type of a column header dragged to the group-by box: the column index.
inline constexpr const char* C_GridColumnMime = "application/x-lark-grid-column";
