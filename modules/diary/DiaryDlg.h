#pragma once
#include "core/PopupDlg.h"
#include "core/lib/ScopedConnection.h"
#include "modules/diary/DiaryStore.h"

#include <QDate>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class TCardView;
class TdmMain;
class TQelLunar;
class TQuery;

// The thumbnails of one day as the picture lists hold them: column 0 the
// thumbnail's file name, column 1 the picture (Qt::DecorationRole) and its
// JPEG bytes (Qt::UserRole); sorted by name as text.
void UP_FillThumbModel(QStandardItemModel* AModel, const QList<TThumb>& AThumbs);
void UP_AddThumbRows(QStandardItemModel* AModel, const QList<TThumb>& AThumbs);
// The picture list of a diary card view: thumbnails only, "사 진" when empty.
void UP_SetupPhotoView(TCardView* AView, QStandardItemModel* AModel);
// Tells once which picture files of a day could not be read.
void UP_ReportUnreadable(QWidget* AOwner, const QString& ACaption, const QStringList& AFiles);
// Opens the picture viewer on the photo of a thumbnail, not waiting.
void UP_ViewPhoto(QWidget* AOwner, const QString& ACaption, const QDate& ADate,
                  const QString& AThumbName, const QString& APasswd);
// The multi-select JPEG choice; empty when cancelled.
QStringList UF_ChoosePictures(QWidget* AOwner);

// Writes and edits the diary entry of one day, with its pictures; moves to
// other days, saving silently on the way.
class TdlgDiary : public TdlgPopup {
    Q_OBJECT
public:
    TdlgDiary(TdmMain* ADM, QWidget* AParent = nullptr);
    ~TdlgDiary() override;

    QDateEdit* dteDate;
    QPushButton *btnPrev, *btnNext, *btnSave, *btnClose, *btnAddPic, *btnDelPic;
    QLabel* lbWeek;
    QLineEdit* edTitle;
    QPlainTextEdit* redCont;
    QMenu* pmCont;
    QWidget* pnPhoto;
    TCardView* cxgPhoto;
    QStandardItemModel* tblPhoto;
    TQuery* qrDiary;

    bool u_Modified = false;
    int u_PicCount = 0; // highest picture number in use for the day
    QDate u_Date;       // the day shown

    // Saves the shown day when modified, then shows the date editor's day.
    bool UM_View();
    bool UP_SaveData(bool AShowMsg);
    void UP_MoveDay(int ADays);
    void btnAddPicClick();
    void btnDelPicClick();
    void UP_ViewPicture();
    QString UF_Passwd() const { return u_Passwd; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void UP_DropOnLeave() override;
    void FormClose() override;

private:
    void loadDay(const QDate& ADate);
    void loadThumbs();
    void setDateQuietly(const QDate& ADate);
    void pastePlain();
    TdmMain* dm_;
    std::unique_ptr<TQelLunar> lunar_;
    QString u_Passwd;
    bool u_Loading = false;
    bool u_Shown = false;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
