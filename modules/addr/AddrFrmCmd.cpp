// The address book page: its commands.
#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/PicDlg.h"
#include "core/PicFiles.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "modules/addr/AddrBind.h"
#include "modules/addr/AddrFrm.h"
#include "modules/addr/AddrImportDlg.h"
#include "modules/addr/AddrStore.h"
#include "modules/addr/DMSetupDlg.h"
#include "reports/QrptAddr.h"
#include "reports/ReportPreview.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QRegularExpression>
#include <QUrl>

void TfrmAddr::UP_Refresh() {
    // what is pending must reach the database before the list is read again
    if (!UP_SaveData(false)) return;
    // u_Updating keeps the CurrentChanged handler from loading a photo for every row while the
    // query is reopened.
    u_Updating = true;
    qrAddr->DisableControls();
    try {
        qrAddr->Close();
        // The filter is set before the query opens and switched on after, so the rows arrive
        // filtered by the current search kind and text.
        qrAddr->Filter = UF_AddrFilter(u_FindKind, u_FindText);
        qrAddr->Open();
        qrAddr->SetFiltered(true);
        // setFieldLabels also sizes the bound editors once the open query's fields are known.
        setFieldLabels();
    } catch (const std::exception& e) {
        // An error is shown, and the steps below still run: controls are enabled again and the
        // editors reload.
        UP_ShowSaveError(this, u_Title, e);
    }
    qrAddr->EnableControls();
    u_Updating = false;
    updateCount();
    bind_->UP_Load();
    if (isVisible()) focusGrid();
    UP_ShowPhoto();
}

// Returns false only when the cached save fails, so callers stop there. A closed query has nothing
// to save and counts as success. The message appears only for a real save with AMessage set.
bool TfrmAddr::UP_SaveData(bool AMessage) {
    if (!qrAddr->Active()) return true;
    switch (dm_->UF_SaveCached(this, {qrAddr})) {
    case TdmMain::TSaveResult::Failed:
        return false;
    case TdmMain::TSaveResult::Saved:
        if (AMessage) UP_MsgInfo(this, u_Title, QStringLiteral("저장 되었습니다!"));
        break;
    case TdmMain::TSaveResult::Nothing:
        break;
    }
    updateCount();
    return true;
}

// Leaving without saving discards every cached edit of the query.
void TfrmAddr::UP_DropOnLeave() {
    if (qrAddr->Active()) qrAddr->CancelUpdates();
}

// The filter is stored even while the query is closed, so the next open uses it; switching
// filtering off and on applies the new text to an open query.
void TfrmAddr::UP_ApplyFind() {
    u_FindText = edFind->text();
    qrAddr->Filter = UF_AddrFilter(u_FindKind, u_FindText);
    if (!qrAddr->Active()) return;
    qrAddr->SetFiltered(false);
    qrAddr->SetFiltered(true);
}

// Discards only the current row's edits, then reloads the editors and the photo.
void TfrmAddr::UP_CancelRow() {
    if (!qrAddr->Active()) return;
    qrAddr->Cancel();
    bind_->UP_Load();
    UP_ShowPhoto();
}

// No row is appended while the query is closed or u_IsDnKey is set.
void TfrmAddr::btnNewClick() {
    focusGrid();
    if (!qrAddr->Active() || u_IsDnKey) return;
    try {
        qrAddr->Append();
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
        return;
    }
    if (qrAddr->State() != TQuery::dsInsert) return; // no key for it
    bind_->UP_Load();
    UP_ShowPhoto();
    edNm->setFocus();
}

void TfrmAddr::btnDelClick() {
    focusGrid();
    if (!hasRow()) return;
    // The question defaults to No.
    if (UF_MsgYesNo(this, u_Title, QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) !=
        C_IdYes)
        return;
    if (qrAddr->State() == TQuery::dsInsert)
        qrAddr->Cancel(); // a row never posted goes without trace
    else
        qrAddr->Delete();
    updateCount();
    bind_->UP_Load();
    UP_ShowPhoto();
}

// The photo file is named from seq; with no key or no file, the box is cleared.
void TfrmAddr::UP_ShowPhoto() {
    const qint64 seq = UF_CurrentSeq();
    if (seq < 0 || !QFile::exists(UF_AddrPhotoPath(seq))) {
        imgPhoto->SetPicture(QImage());
        return;
    }
    QImageReader r(UF_AddrPhotoPath(seq));
    imgPhoto->SetPicture(r.read()); // an unreadable file shows as no photo
}

// An edit in progress is posted first, and a failure to post stops the command before the file
// dialog opens.
void TfrmAddr::btnPhotoAddClick() {
    focusGrid();
    if (!hasRow()) return;
    try {
        qrAddr->Post();
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
        return;
    }
    const QString file = UF_OpenFileDialog(this, QStringLiteral("사진 등록"), QString(),
                                           QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    if (file.isEmpty()) return;
    if (!UF_IsJpegName(file)) {
        UP_MsgError(this, u_Title, QStringLiteral("JPEG 파일이 아닙니다!"));
        return;
    }
    const QString failure = UF_StorePhoto(file, UF_CurrentSeq());
    if (!failure.isEmpty()) {
        // The text before the first CR LF is the message and the rest is the detail: "A\r\nB"
        // shows A with detail B. Without a CR LF, left(-1) keeps the whole text as the message.
        const qsizetype cut = failure.indexOf(QStringLiteral("\r\n"));
        UP_MsgError(this, u_Title, failure.left(cut), cut < 0 ? QString() : failure.mid(cut + 2));
        return;
    }
    UP_ShowPhoto();
}

void TfrmAddr::btnPhotoDelClick() {
    focusGrid();
    const qint64 seq = UF_CurrentSeq();
    if (seq < 0 || !QFile::exists(UF_AddrPhotoPath(seq))) return;
    if (UF_MsgYesNo(this, u_Title, QStringLiteral("사진을 삭제하시겠습니까?"), false) != C_IdYes)
        return;
    // A non-empty result names the file that could not be removed.
    if (const QString stayed = UF_RemoveFile(UF_AddrPhotoPath(seq)); !stayed.isEmpty()) {
        UF_ReportRemoved(this, u_Title, {stayed});
        return;
    }
    UP_ShowPhoto();
}

// Opens a viewer over the raw JPEG bytes, without waiting for it to close. A missing file does
// nothing; a file that cannot be opened is reported with its name and the error text.
void TfrmAddr::UP_ViewPhoto() {
    const qint64 seq = UF_CurrentSeq();
    if (seq < 0) return;
    QFile f(UF_AddrPhotoPath(seq));
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        UP_MsgError(this, u_Title, QStringLiteral("사진 파일을 읽을 수 없습니다!"),
                    f.fileName() + QStringLiteral("\r\n") + f.errorString());
        return;
    }
    auto* dlg = new TdlgPic(this);
    dlg->d_Jpg = f.readAll();
    dlg->move(0, 0);
    dlg->ShowModeless();
}

namespace {
// A home page address as typed, given "http://" when it names no scheme.
QUrl homePageUrl(const QString& AValue) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return QUrl(scheme.match(AValue).hasMatch() ? AValue : QStringLiteral("http://") + AValue);
}
} // namespace

// The address is read from the row's field, which the binder fills as the user types.
void TfrmAddr::btnEmailClick() {
    if (!hasRow()) return;
    const QString v = qrAddr->FieldByName(QStringLiteral("email")).AsString();
    if (v.isEmpty()) return;
    if (OnOpenUrl) OnOpenUrl(QUrl(QStringLiteral("mailto:") + v));
}

void TfrmAddr::btnHttpClick() {
    if (!hasRow()) return;
    const QString v = qrAddr->FieldByName(QStringLiteral("http")).AsString();
    if (v.isEmpty()) return;
    if (OnOpenUrl) OnOpenUrl(homePageUrl(v));
}

// The current row is posted first, so the export includes its edits.
void TfrmAddr::UP_Export() {
    focusGrid();
    try {
        qrAddr->Post();
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
        return;
    }
    dm_->UP_ExportToText(this, qrAddr, QStringLiteral("주소록"));
}

void TfrmAddr::UP_Import() {
    focusGrid();
    if (!UP_SaveData(false)) return; // the import must not reload over unsaved edits
    auto* dlg = new TdlgAddrImport(dm_, this);
    UF_ExecModal(dlg);
    // r_OK is read before the dialog is deleted.
    const bool stored = dlg->r_OK;
    delete dlg;
    if (stored) UP_Refresh();
}

// AKind indexes both the action list and the switch; values outside 0 to 5 are ignored. The
// action's text becomes the caption of the question.
void TfrmAddr::UP_Print(int AKind) {
    focusGrid();
    const QAction* const items[] = {itmPrint0, itmPrint1, itmPrint2,
                                    itmPrint3, itmLabel1, itmLabel2};
    if (AKind < 0 || AKind > 5) return;
    const QString caption = items[AKind]->text();
    if (UF_MsgYesNo(this, u_Title, caption + QStringLiteral("을(를) 미리보기 하시겠습니까?"),
                    false) != C_IdYes)
        return;
    // Kinds 1 and 4 use the home address; kinds 2 and 5 use the company address.
    const bool home = AKind == 1 || AKind == 4;
    switch (AKind) {
    case 0: {
        TqrptAddr0 r(dm_);
        r.d_Type = u_FindKind;
        r.d_Find = u_FindText;
        UP_PreviewReport(this, r);
        break;
    }
    case 1:
    case 2: {
        TqrptAddr1 r(dm_);
        r.d_Type = u_FindKind;
        r.d_Find = u_FindText;
        r.d_Title = home ? QStringLiteral("주 소 록 ( 집 )") : QStringLiteral("주 소 록 ( 회 사 )");
        r.d_ZipField = home ? QStringLiteral("zip_home") : QStringLiteral("zip_comp");
        r.d_AddrField = home ? QStringLiteral("addr_home") : QStringLiteral("addr_comp");
        // The report's third SQL line is replaced with the clause that selects home or company
        // addresses.
        r.qrLst->SQL[2] = home ? C_AddrHomeWhere : C_AddrCompWhere;
        UP_PreviewReport(this, r);
        break;
    }
    case 3: {
        TqrptAddr2 r(dm_);
        r.d_Type = u_FindKind;
        r.d_Find = u_FindText;
        UP_PreviewReport(this, r);
        break;
    }
    // Kinds 4 and 5, the labels, open their query here and preview a computed layout; an open
    // error ends the command.
    default: {
        TqrptAddr3 r(dm_);
        r.d_Type = u_FindKind;
        r.d_Find = u_FindText;
        r.d_IsHome = home;
        r.d_Title = home ? QStringLiteral("D M 용  라 벨 ( 집 )")
                         : QStringLiteral("D M 용  라 벨 ( 회 사 )");
        r.qrLst->SQL[2] = home ? C_AddrHomeWhere : C_AddrCompWhere;
        try {
            r.UP_Open();
        } catch (const std::exception& e) {
            UP_ShowSaveError(this, u_Title, e);
            return;
        }
        UP_PreviewLaid(this, r.UF_Layout());
        break;
    }
    }
}

void TfrmAddr::UP_LabelSetup() {
    focusGrid();
    auto* dlg = new TdlgDMSetup(this);
    UF_ExecModal(dlg);
    delete dlg;
}

// Passes the current contact's name, month, day and birth type; the year is not used.
void TfrmAddr::UP_Birthday() {
    focusGrid();
    if (!hasRow()) return;
    UF_RegisterBirthday(dm_, this, u_Title, qrAddr->FieldByName(QStringLiteral("nm")).AsString(),
                        qrAddr->FieldByName(QStringLiteral("m")).AsInteger(),
                        qrAddr->FieldByName(QStringLiteral("d")).AsInteger(),
                        qrAddr->FieldByName(QStringLiteral("birth_type")).AsString());
}
