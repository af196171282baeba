#pragma once
#include "core/ChildFrm.h"
#include "core/lib/ScopedConnection.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QUrl;
class TAddrBinder;
class TDBGrid;
class TdmMain;
class TQuery;

// The photo box: the picture scaled to fit and centred, or the caption
// while there is none.
class TAddrPhotoBox : public QFrame {
    Q_OBJECT
public:
    explicit TAddrPhotoBox(QWidget* AParent);
    void SetPicture(const QImage& APicture);
    const QImage& Picture() const { return pic_; }
    // Where the picture is drawn inside the box.
    QRect PictureRect() const;
signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    QImage pic_;
};

// A drop-down that tells when its list opens and closes.
class TAddrCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void(bool AOpen)> OnPopup;
    void showPopup() override;
    void hidePopup() override;

private:
    bool u_Open = false;
};

// The address book page: the contacts filtered by a search text, the
// current contact in a detail panel, edits held until saved.
class TfrmAddr : public TfrmChild {
    Q_OBJECT
public:
    TfrmAddr(TdmMain* ADM, QWidget* AParent = nullptr);

    TAddrCombo* cbxFind;
    QLineEdit* edFind;
    QLabel* lbCount;
    QPushButton *btnNew, *btnDel, *btnSave;
    QToolButton* btnMenu;
    QMenu* pmMenu;
    QAction *itmExport, *itmImport, *itmPrint0, *itmPrint1, *itmPrint2, *itmPrint3, *itmLabel1,
        *itmLabel2, *itmLabelSetup, *itmBirthday;
    TDBGrid* cxgAddr;
    QWidget* pnDetail;
    TAddrPhotoBox* imgPhoto;
    QPushButton *btnPhotoAdd, *btnPhotoDel;
    QLineEdit *edNm, *edY, *edM, *edD, *edGbn, *edComp, *edPos, *edDuty, *edTel1, *edTel2, *edTel3,
        *edTel4, *edEmail, *edHttp, *edZipHome, *edAddrHome, *edZipComp, *edAddrComp;
    TAddrCombo *cbxSex, *cbxBirthType;
    QDateEdit* dteRegDate;
    QPlainTextEdit* memRemark;
    QToolButton *btnEmail, *btnHttp;
    TQuery* qrAddr;
    // Told 1 while the grid, the remark or an open drop-down list has the
    // focus, 0 when that ends, so the main window's Enter and arrow moves stay out.
    std::function<void(int ATag)> OnMainTag;
    // Where the e-mail and home page buttons send their address (the desktop by default).
    std::function<bool(const QUrl&)> OnOpenUrl;

    int u_FindKind = 0;
    QString u_FindText;

    void UP_Refresh();
    bool UP_SaveData(bool AMessage);
    void UP_ShowPhoto();
    void UP_ApplyFind();
    void btnNewClick();
    void btnDelClick();
    void btnSaveClick() { UP_SaveData(true); }
    void btnPhotoAddClick();
    void btnPhotoDelClick();
    void UP_ViewPhoto();
    void btnEmailClick();
    void btnHttpClick();
    void UP_Export();
    void UP_Import();
    void UP_Print(int AKind);
    void UP_LabelSetup();
    void UP_Birthday();
    void UP_CancelRow();
    qint64 UF_CurrentSeq() const; // -1 without a current row

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override { return UP_SaveData(false); }
    void UP_DropOnLeave() override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void fitColumns();
    void buildTop();
    void buildGrid();
    void buildDetail();
    void setFieldLabels();
    void updateCount();
    void focusGrid();
    void setMainTag(int ATag);
    bool hasRow() const;
    TdmMain* dm_;
    QWidget* pnTop;
    TAddrBinder* bind_;
    bool u_Updating = false;
    int u_MainTag = 0;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
