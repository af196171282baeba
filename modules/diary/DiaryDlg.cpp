/*
 * Edits one day's entry in pims_diary, and holds the thumbnail-list helpers used by the picture
 * views. qrDiary holds the day's row, and its changes are written through dm_->UF_SaveCached.
 * u_Loading stops the edit and date handlers from reacting while the screen is filled in code, and
 * u_Modified records user edits. Every move to another day goes through UM_View, which offers a
 * silent save through UF_LeaveStep before loadDay; when the save is refused, the old date is put
 * back. Pictures are read and written with u_Passwd, which is taken from the row or asked for when
 * a new row is first written.
 */
#include "modules/diary/DiaryDlg.h"

#include "calendar/QelLunar.h"
#include "core/GetDateDlg.h"
#include "core/LeaveStep.h"
#include "core/MainDM.h"
#include "core/PicDlg.h"
#include "core/archive/Archive.h"
#include "core/grid/CardView.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "modules/diary/DiaryText.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// The ini section that holds the window size, written in FormClose and read in showEvent.
const QString kSection = QStringLiteral("TdlgDiary");
} // namespace

void UP_FillThumbModel(QStandardItemModel* AModel, const QList<TThumb>& AThumbs) {
    // Clears every row first, so the list ends up holding exactly AThumbs.
    AModel->removeRows(0, AModel->rowCount());
    UP_AddThumbRows(AModel, AThumbs);
}

void UP_AddThumbRows(QStandardItemModel* AModel, const QList<TThumb>& AThumbs) {
    for (const TThumb& t : AThumbs) {
        auto* name = new QStandardItem(t.FileName);
        auto* pic = new QStandardItem;
        pic->setData(QImage::fromData(t.Jpeg), Qt::DecorationRole);
        // The raw JPEG bytes are kept next to the decoded image, so they can be reused without
        // re-encoding.
        pic->setData(t.Jpeg, Qt::UserRole);
        AModel->appendRow({name, pic});
    }
    // The whole model is sorted again, so rows appended after a new upload move to their place by
    // name.
    AModel->sort(0); // text order: the tenth picture before the second
}

void UP_SetupPhotoView(TCardView* AView, QStandardItemModel* AModel) {
    AView->EmptyText = QStringLiteral("사 진");
    AView->SetSourceModel(AModel);
    TCardField f;
    // Column 1 is the picture column filled by UP_AddThumbRows.
    f.Column = 1;
    f.Kind = TCardField::Image;
    f.Line = 1; // no title line
    f.Align = Qt::AlignHCenter | Qt::AlignTop;
    AView->AddField(f);
    AView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void UP_ReportUnreadable(QWidget* AOwner, const QString& ACaption, const QStringList& AFiles) {
    // An empty list shows nothing.
    if (AFiles.isEmpty()) return;
    UP_MsgError(AOwner, ACaption,
                QStringLiteral("사진 파일을 읽을 수 없습니다! (손상되었거나 암호가 다릅니다)"),
                AFiles.join(QStringLiteral("\r\n")));
}

void UP_ViewPhoto(QWidget* AOwner, const QString& ACaption, const QDate& ADate,
                  const QString& AThumbName, const QString& APasswd) {
    QByteArray jpg;
    try {
        // Any exception while reading the photo is shown to the user, and no viewer opens.
        jpg = UF_ReadPhoto(ADate, AThumbName, APasswd);
    } catch (const std::exception& e) {
        UP_MsgError(AOwner, ACaption, QStringLiteral("사진 파일을 읽을 수 없습니다!"),
                    QString::fromUtf8(e.what()));
        return;
    }
    auto* dlg = new TdlgPic(AOwner);
    dlg->d_Jpg = jpg;
    dlg->move(0, 0);
    dlg->ShowModeless();
}

QStringList UF_ChoosePictures(QWidget* AOwner) {
    const QString filter = QStringLiteral("JPEG Image File (*.jpg *.jpeg)");
    // Without a registered UI handler, the native multi-file dialog is used.
    if (!UF_HasUiHandler())
        return QFileDialog::getOpenFileNames(AOwner, QStringLiteral("사진 등록"), QString(),
                                             filter);
    // a scripted answer lists the files one a line
    TUiRequest r{TUiRequest::OpenFile, QStringLiteral("사진 등록")};
    r.filter = filter;
    const QString text = UF_AskUi(r, AOwner).text;
    // An empty answer means cancel; otherwise each line is one file path.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

TdlgDiary::TdlgDiary(TdmMain* ADM, QWidget* AParent)
    : TdlgPopup(AParent), qrDiary(new TQuery(&ADM->dbMain, this)), dm_(ADM),
      lunar_(std::make_unique<TQelLunar>()) {
    setWindowTitle(QStringLiteral("일기장"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // The row is keyed by reg_date, so each day has at most one entry loaded.
    qrDiary->SQL = {QStringLiteral(
        "SELECT reg_date, ttl, cont, passwd FROM pims_diary WHERE reg_date = :reg_date")};
    qrDiary->InsertSQL = {QStringLiteral("INSERT INTO pims_diary (reg_date, ttl, cont, passwd) "
                                         "VALUES (:reg_date, :ttl, :cont, :passwd)")};
    // passwd stays as written first, so older pictures keep opening
    qrDiary->UpdateSQL = {QStringLiteral(
        "UPDATE pims_diary SET ttl = :ttl, cont = :cont WHERE reg_date = :Old_reg_date")};
    qrDiary->DeleteSQL = {QStringLiteral("DELETE FROM pims_diary WHERE reg_date = :Old_reg_date")};

    dteDate = UF_NewDateEdit(this, 0, 0);
    dteDate->setMinimumWidth(100);
    btnPrev = new QPushButton(QStringLiteral("◀"), this);
    btnNext = new QPushButton(QStringLiteral("▶"), this);
    btnPrev->setProperty("tag", -1);
    btnNext->setProperty("tag", 1);
    for (QPushButton* b : {btnPrev, btnNext})
        b->setFixedWidth(28);
    lbWeek = new QLabel(QStringLiteral("화요일 [음력: 0000년 00월 00일]"), this);
    btnSave = new QPushButton(QStringLiteral("저장(&S)"), this);
    btnClose = new QPushButton(QStringLiteral("닫기(&X)"), this);
    edTitle = new QLineEdit(this);
    edTitle->setMaxLength(250);
    redCont = new QPlainTextEdit(this);
    redCont->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A custom menu is used so that paste goes through pastePlain rather than the editor's own
    // paste.
    redCont->setContextMenuPolicy(Qt::CustomContextMenu);

    pmCont = new QMenu(this);
    pmCont->addAction(QStringLiteral("실행 취소(&U)"), redCont, &QPlainTextEdit::undo);
    pmCont->addSeparator();
    pmCont->addAction(QStringLiteral("잘라내기(&T)"), redCont, &QPlainTextEdit::cut);
    pmCont->addAction(QStringLiteral("복사(&C)"), redCont, &QPlainTextEdit::copy);
    // Pastes the clipboard as plain text, and only while a day is loaded.
    pmCont->addAction(QStringLiteral("붙여넣기(&P)"), this, [this] { pastePlain(); });
    pmCont->addAction(QStringLiteral("삭제(&D)"), this,
                      [this] { redCont->textCursor().removeSelectedText(); });
    pmCont->addSeparator();
    pmCont->addAction(QStringLiteral("모두 선택(&A)"), redCont, &QPlainTextEdit::selectAll);
    connect(redCont, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmCont->exec(redCont->mapToGlobal(APos)); });

    pnPhoto = new QWidget(this);
    pnPhoto->setFixedWidth(160);
    tblPhoto = new QStandardItemModel(0, 2, this);
    cxgPhoto = new TCardView(pnPhoto);
    UP_SetupPhotoView(cxgPhoto, tblPhoto);
    btnAddPic = new QPushButton(QStringLiteral("사진 등록"), pnPhoto);
    btnDelPic = new QPushButton(QStringLiteral("사진 삭제"), pnPhoto);
    auto* photoLay = new QVBoxLayout(pnPhoto);
    photoLay->setContentsMargins(0, 0, 0, 0);
    photoLay->setSpacing(1);
    photoLay->addWidget(cxgPhoto, 1);
    auto* picButtons = new QHBoxLayout;
    picButtons->setSpacing(1);
    picButtons->addWidget(btnAddPic);
    picButtons->addWidget(btnDelPic);
    photoLay->addLayout(picButtons);

    auto* top = new QHBoxLayout;
    top->setSpacing(1);
    top->addWidget(dteDate);
    top->addWidget(btnPrev);
    top->addWidget(btnNext);
    top->addSpacing(6);
    top->addWidget(lbWeek, 1);
    top->addWidget(btnSave);
    top->addWidget(btnClose);
    auto* editors = new QVBoxLayout;
    editors->setSpacing(2);
    editors->addWidget(edTitle);
    editors->addWidget(redCont, 1);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addLayout(editors, 1);
    body->addWidget(pnPhoto);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    lay->addLayout(top);
    lay->addLayout(body, 1);
    resize(800, 480);

    // The date is set before the handlers below are connected, so nothing loads yet; the first
    // load happens in showEvent.
    dteDate->setDate(UF_Now().date());
    // Because of the u_Loading guard, text set by loadDay does not mark the entry modified.
    connect(edTitle, &QLineEdit::textChanged, this, [this] {
        if (!u_Loading) u_Modified = true;
    });
    connect(redCont, &QPlainTextEdit::textChanged, this, [this] {
        if (!u_Loading) u_Modified = true;
    });
    // editingFinished also fires without a change; comparing with u_Date avoids reloading the same
    // day.
    connect(dteDate, &QDateEdit::editingFinished, this, [this] {
        if (!u_Loading && dteDate->date() != u_Date) UM_View();
    });
    connect(btnPrev, &QPushButton::clicked, this, [this] { UP_MoveDay(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { UP_MoveDay(1); });
    connect(btnSave, &QPushButton::clicked, this, [this] { UP_SaveData(true); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnAddPic, &QPushButton::clicked, this, &TdlgDiary::btnAddPicClick);
    connect(btnDelPic, &QPushButton::clicked, this, &TdlgDiary::btnDelPicClick);
    connect(cxgPhoto, &TCardView::CardActivated, this, &TdlgDiary::UP_ViewPicture);
    // the body and the pictures keep Enter and the arrows
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        Tag = ANow && (ANow == redCont || ANow == cxgPhoto) ? 1 : 0;
    });
}

TdlgDiary::~TdlgDiary() = default;

void TdlgDiary::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Runs only once; later shows keep the current day and edits.
    if (u_Shown) return;
    u_Shown = true;
    TIniFile ini(UF_UserIniPath());
    // Photo-panel visibility is read from the TfrmDiary section, and a missing value shows the
    // panel.
    pnPhoto->setVisible(
        ini.ReadInteger(QStringLiteral("TfrmDiary"), QStringLiteral("PhotoView"), 1) == 1);
    resize(ini.ReadInteger(kSection, QStringLiteral("Width"), 800),
           ini.ReadInteger(kSection, QStringLiteral("Height"), 480));
    QFont bold = font();
    bold.setBold(true);
    edTitle->setFont(bold);
    // The first day is loaded only after the window is sized and the title is bold.
    UM_View();
}

// Restores the previous u_Loading value rather than clearing it, so calls made inside loadDay keep
// the handlers quiet.
void TdlgDiary::setDateQuietly(const QDate& ADate) {
    const bool was = u_Loading;
    u_Loading = true;
    dteDate->setDate(ADate);
    u_Loading = was;
}

bool TdlgDiary::UM_View() {
    const QDate target = dteDate->date();
    // Before the first load the query is inactive, so no leave step runs.
    if (qrDiary->Active() && !UF_LeaveStep(
                                 this, [this] { return UP_SaveData(false); }, TLeaveMode::Stay)) {
        setDateQuietly(u_Date); // the unsaved day stays on screen
        return false;
    }
    loadDay(target);
    return true;
}

void TdlgDiary::loadDay(const QDate& ADate) {
    // u_Loading stays set until the fields, password and thumbnails are filled, so none of this
    // counts as an edit.
    u_Loading = true;
    try {
        qrDiary->Close();
        u_Date = ADate;
        edTitle->clear();
        redCont->clear();
        qrDiary->SetParam(QStringLiteral("reg_date"), ADate);
        qrDiary->Open();
        // For a day with no row, the title is prefilled with UF_DayText and selected, so typing
        // replaces it. The password comes from UF_NewEntryPasswd, or the default when that gives
        // none.
        if (qrDiary->IsEmpty()) {
            edTitle->setText(UF_DayText(ADate));
            edTitle->setFocus();
            edTitle->selectAll();
            u_Passwd = UF_NewEntryPasswd(dm_, this).value_or(UF_DefaultPicPasswd());
        } else {
            edTitle->setText(qrDiary->FieldByName(QStringLiteral("ttl")).AsString());
            redCont->setPlainText(
                UF_EditorText(qrDiary->FieldByName(QStringLiteral("cont")).AsString()));
            u_Passwd = qrDiary->FieldByName(QStringLiteral("passwd")).AsString();
            edTitle->setFocus();
        }
        // Thumbnails are loaded after u_Passwd is known, because they are read with it.
        loadThumbs();
    } catch (const std::exception& e) {
        // After an error the flags are still reset and the date label is still updated below.
        UP_MsgError(this, windowTitle(), C_SaveErrText, QString::fromUtf8(e.what()));
    }
    u_Modified = false;
    u_Loading = false;
    // Keeps the date editor on the loaded day without setting off its handler.
    setDateQuietly(ADate);
    lbWeek->setText(UF_WeekName(ADate) + QStringLiteral(" [음력: ") +
                    lunar_->GetLunarS(ADate, true) + u']');
}

void TdlgDiary::loadThumbs() {
    const TThumbLoad load = UF_LoadThumbs(u_Date, u_Passwd);
    UP_FillThumbModel(tblPhoto, load.Thumbs);
    cxgPhoto->SetCurrentRow(0);
    // unreadable and orphaned files keep their numbers too
    QStringList names = UF_ThumbFiles(u_Date);
    // File names from the thumbnails and the day's .photo files are combined, so the next number
    // skips every number already on disk.
    names << QDir(UF_DiaryYearDir(u_Date))
                 .entryList({UF_PicPrefix(u_Date) + QStringLiteral("*.photo")}, QDir::Files);
    u_PicCount = UF_MaxPicNumber(u_Date, names);
    UP_ReportUnreadable(this, windowTitle(), load.Failed);
}

bool TdlgDiary::UP_SaveData(bool AShowMsg) {
    // With nothing loaded or nothing changed, there is nothing to save and leaving may go on.
    if (!qrDiary->Active() || !u_Modified) return true;
    const QString title = edTitle->text(), body = UF_StoredText(redCont->toPlainText());
    // An entry counts as empty only when both the title and the stored body are empty.
    const bool empty = title.isEmpty() && body.isEmpty();
    try {
        if (qrDiary->IsEmpty()) {
            // A new day left empty stores no row.
            if (empty) { // nothing typed that needs a row
                u_Modified = false;
                return true;
            }
            const std::optional<QString> passwd = UF_NewEntryPasswd(dm_, this);
            // Cancelling the password prompt returns false and leaves u_Modified set.
            if (!passwd) return false;
            qrDiary->Append();
            qrDiary->FieldByName(QStringLiteral("reg_date")).SetValue(u_Date);
            qrDiary->FieldByName(QStringLiteral("passwd")).SetValue(*passwd);
            u_Passwd = *passwd;
        } else if (empty) {
            // An existing entry cleared of all text is deleted rather than saved blank.
            qrDiary->Delete();
        }
        if (!empty) {
            qrDiary->FieldByName(QStringLiteral("ttl")).SetValue(title);
            qrDiary->FieldByName(QStringLiteral("cont")).SetValue(body);
            // Post runs only for non-empty text, so a deleted row is not posted.
            qrDiary->Post();
        }
    } catch (const std::exception& e) {
        UP_MsgError(this, windowTitle(), C_SaveErrText, QString::fromUtf8(e.what()));
        return false;
    }
    // A failed save of the cached changes returns false and leaves u_Modified set, so a later move
    // or close asks again.
    if (dm_->UF_SaveCached(this, {qrDiary}) == TdmMain::TSaveResult::Failed) return false;
    u_Modified = false;
    r_OK = true;
    if (AShowMsg) UP_MsgInfo(this, windowTitle(), QStringLiteral("저장 되었습니다!"));
    return true;
}

void TdlgDiary::UP_MoveDay(int ADays) {
    edTitle->setFocus();
    // Before the first load u_Date is invalid, so the date editor's day is used instead.
    const QDate from = u_Date.isValid() ? u_Date : dteDate->date();
    // The date is moved quietly, then UM_View saves and loads; if the save is refused, UM_View
    // puts u_Date back.
    setDateQuietly(from.addDays(ADays));
    UM_View();
}

void TdlgDiary::btnAddPicClick() {
    // Saving first gives a new day its row and password before any picture is stored.
    if (!UP_SaveData(false)) return;
    // A day that is still empty after saving has no row, so no pictures can be added to it.
    if (!qrDiary->Active() || qrDiary->IsEmpty()) return;
    const QStringList files = UF_ChoosePictures(this);
    if (files.isEmpty()) return;
    // One non-JPEG name stops the whole batch before any file is stored.
    for (const QString& f : files)
        if (!UF_IsJpegName(f)) {
            UP_MsgError(this, windowTitle(),
                        QStringLiteral("JPEG 이 아닌 파일이 선택 되었습니다!"));
            return;
        }
    QList<TThumb> added;
    try {
        UP_AddPictures(u_Date, u_Passwd, files, u_PicCount, added);
    } catch (const std::exception& e) {
        UP_MsgError(this, windowTitle(), QStringLiteral("사진을 저장하지 못했습니다!"),
                    QString::fromUtf8(e.what()));
    }
    UP_AddThumbRows(tblPhoto, added); // the pictures stored before a failure are listed
}

void TdlgDiary::btnDelPicClick() {
    // A negative row means nothing is selected.
    const int row = cxgPhoto->CurrentRow();
    if (row < 0) return;
    if (UF_MsgYesNo(this, windowTitle(), QStringLiteral("선택된 사진을 삭제하시겠습니까?"),
                    false) != C_IdYes)
        return;
    // The picture files are deleted by thumbnail name first; the list row goes afterwards.
    UP_DeletePicture(u_Date, tblPhoto->item(row, 0)->text());
    tblPhoto->removeRow(row);
}

void TdlgDiary::UP_ViewPicture() {
    const int row = cxgPhoto->CurrentRow();
    if (row < 0) return;
    UP_ViewPhoto(this, windowTitle(), u_Date, tblPhoto->item(row, 0)->text(), u_Passwd);
}

void TdlgDiary::pastePlain() {
    if (qrDiary->Active()) redCont->insertPlainText(QApplication::clipboard()->text());
}

bool TdlgDiary::FormKeyDown(QKeyEvent* AEvent) {
    // Only plain Ctrl counts, with no other modifier.
    if (AEvent->modifiers() == Qt::ControlModifier) {
        switch (AEvent->key()) {
        case Qt::Key_Q:
            UP_MoveDay(-1);
            return true;
        case Qt::Key_W:
            UP_MoveDay(1);
            return true;
        case Qt::Key_S:
            UP_SaveData(true);
            return true;
        case Qt::Key_V:
            // Ctrl+V outside the body falls through, so the title and date keep their normal
            // paste.
            if (!redCont->hasFocus()) break;
            pastePlain();
            return true;
        default:
            break;
        }
    }
    // Alt+1 moves focus to the date and Alt+2 to the title.
    if (AEvent->modifiers() == Qt::AltModifier) {
        if (AEvent->key() == Qt::Key_1) {
            dteDate->setFocus();
            return true;
        }
        if (AEvent->key() == Qt::Key_2) {
            edTitle->setFocus();
            return true;
        }
    }
    return TdlgPopup::FormKeyDown(AEvent);
}

bool TdlgDiary::UF_SaveOnLeave() {
    if (!qrDiary->Active() || !u_Modified) return true;
    // Answering no drops the pending changes and allows leaving; answering yes lets the save's
    // result decide.
    if (UF_MsgYesNo(this, windowTitle(), QStringLiteral("변경된 내용을 저장하시겠습니까?"),
                    false) != C_IdYes) {
        UP_DropOnLeave();
        return true;
    }
    return UP_SaveData(false);
}

void TdlgDiary::UP_DropOnLeave() {
    // Discards the query's pending cached changes, so a later save sends nothing from this day.
    qrDiary->CancelUpdates();
    u_Modified = false;
}

void TdlgDiary::FormClose() {
    // Height and width are stored under kSection and restored the next time the window is first
    // shown.
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    ini.WriteInteger(kSection, QStringLiteral("Width"), width());
    ini.EndUpdate();
}
