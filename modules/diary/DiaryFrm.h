#pragma once
#include "core/ChildFrm.h"
#include "core/lib/ScopedConnection.h"

#include <QDate>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class TCardView;
class TdmMain;
class TQuery;

// The diary page: the entries of a period as cards, newest first, with the
// focused entry's pictures beside them. Every change goes through the entry
// dialog, the search or the delete command.
class TfrmDiary : public TfrmChild {
    Q_OBJECT
public:
    TfrmDiary(TdmMain* ADM, QWidget* AParent = nullptr);

    QDateEdit *dteFrom, *dteTo;
    QLabel* lbCount;
    QPushButton *btnNew, *btnEdit, *btnDel, *btnFind;
    QToolButton* btnMenu;
    QMenu *pmMenu, *pmList;
    QAction *itmExport, *itmPrint, *itmPhoto, *itmCopyTitle, *itmCopyCont, *itmCopyAll;
    TCardView* cxgDiary;
    TCardView* cxgPhoto;
    QStandardItemModel* tblPhoto;
    TQuery* qrDiary;
    int u_PhotoView = 1;
    // Told 1 while the lists have the focus, 0 when it leaves them, so the
    // main window's Enter and arrow moves stay out.
    std::function<void(int ATag)> OnMainTag;

    void UP_Refresh();
    void UP_LoadThumbs();
    void UP_OpenEntry(const QDate& ADate);
    void btnNewClick();
    void btnEditClick();
    void btnDelClick();
    void btnFindClick();
    void UP_Export();
    void UP_Print();
    void UP_TogglePhoto();
    void UP_ViewPicture();
    QDate UF_FocusedDate() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    void rowMoved();
    void setPeriodQuietly(const QDate& AFrom, const QDate& ATo);
    void focusList();
    TdmMain* dm_;
    QWidget* pnTop;
    bool u_Updating = false; // display updates held back while refreshing
    bool u_Setting = false;  // the window itself sets the period
    QDate u_EditFrom, u_EditTo;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
