#pragma once
#include "core/PopupDlg.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPageLayout>

class QAction;
class QMenu;
class QPrinter;

// Size and bars of the viewer around a picture.
struct TPicFit {
    QSize Client; // the window's inner size
    bool HBar = false, VBar = false;
};
// Scroll bars needed to show APic in AClient, bars of ABar pixels eating room.
TPicFit UF_PicBars(QSize APic, QSize AClient, int ABar);
// Around the picture, at most AMaxClient; a bar that only the other bar made
// necessary is avoided by one bar's width more, when that still fits.
TPicFit UF_FitPic(QSize APic, QSize AMaxClient, int ABar);
// Scroll position after the mouse moved from ALast to ANew, within 0..AMax.
int UF_DragScroll(int APos, int ALast, int ANew, int AMax);
// A quarter turn, clockwise when ARight. Null when memory runs out.
QImage UF_RotatePic(const QImage& APic, bool ARight);
// Landscape when the picture is at least as wide as high.
QPageLayout::Orientation UF_PrintOrientation(QSize APic);
// Where the picture goes on a page: as large as the page allows, proportions
// kept, centred.
QRect UF_PrintRect(QSize APage, QSize APic);
// The file name a picture is saved under: its extension made ".jpg".
QString UF_JpgFileName(const QString& AFileName);

// Shows the picture at its natural size on black; drag scrolls it.
class TQelPicView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQelPicView(QWidget* AParent);
    void SetPicture(const QImage& APic);
    const QImage& Picture() const { return pic_; }
    int BarExtent() const;
signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    void updateRanges();
    QImage pic_;
    bool dragging_ = false;
    QPoint last_;
};

// The picture viewer of both programs: modeless and on top. The caller puts
// the JPEG file's bytes into d_Jpg and calls ShowModeless; closing frees it.
class TdlgPic : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgPic(QWidget* AParent = nullptr);

    QByteArray d_Jpg;              // as received; saved unchanged
    QImage d_Pic;                  // as shown, rotations included
    QPrinter* d_Printer = nullptr; // where printing goes; the default printer when null

    TQelPicView* imgPic;
    QMenu* pmPic;
    QAction *itmRotateRight, *itmRotateLeft, *itmSave;

    void UP_Fit();
    void UP_Rotate(bool ARight);
    void UP_Print();
    void UP_Save();

    void setVisible(bool AVisible) override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    bool printOn(QPrinter& APrinter);
    bool u_Loaded = false;
};
