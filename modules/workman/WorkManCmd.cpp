// The commands of the work manager page: refresh, save, rows, pickers,
// alarm, export, copy to the schedules, batch state, print, codes.
#include "core/BaseCodes.h"
#include "core/BaseDlg.h"
#include "core/ErrorReport.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "modules/workman/WorkGrid.h"
#include "modules/workman/WorkManFrm.h"

#include "core/ColorDlg.h"
#include "core/GetDateTimeDlg.h"
#include "modules/workman/AlarmSound.h"
#include "reports/QrptWorkMan.h"
#include "reports/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

// The WHERE line is chosen by cbxType: index 0 builds a period clause from the two dates, any
// other index a title search, and both carry UF_StateCode, where 0 means every state. Only the
// sixth line of the query text is replaced, and UP_Print hands that same line to the report.
void TfrmWorkMan::UP_Refresh() {
    // pending changes are written first; when the database refuses them the
    // list stays as it is, the changes still pending
    if (!UP_SaveData(false)) return;
    // Painting is off while the query closes and reopens, and both exits below turn it back on.
    cxgWork->setUpdatesEnabled(false);
    try {
        qrWork->Close();
        qrWork->SQL[5] = cbxType->currentIndex() == 0
                             ? UF_WorkPeriodWhere(dteFrom->date(), dteTo->date(), UF_StateCode())
                             : UF_WorkSearchWhere(edSearch->text(), UF_StateCode());
        qrWork->Open();
        setFieldDefs();
    } catch (const std::exception& e) {
        // On failure the remembered filter values below are not updated, so finishing the same
        // dates or search text again retries the load.
        cxgWork->setUpdatesEnabled(true);
        updateCount();
        UP_ShowSaveError(this, u_Title, e);
        return;
    }
    cxgWork->setUpdatesEnabled(true);
    updateCount();
    // These are the values the list was last loaded with; the date and search editingFinished
    // handlers compare against them and skip a reload when nothing changed.
    u_EditFrom = dteFrom->date();
    u_EditTo = dteTo->date();
    u_EditSearch = edSearch->text();
    focusGrid();
}

// Returns false when pending changes could not be written. Refresh, code editing and leaving the
// page all stop on false, and only the Save button passes true.
bool TfrmWorkMan::UP_SaveData(bool AShowMsg) {
    return UF_GridSave(this, u_Title, dm_, cxgWork, qrWork, AShowMsg);
}

void TfrmWorkMan::btnNewClick() {
    focusGrid();
    UP_GridAppend(this, u_Title, cxgWork, qrWork);
}

void TfrmWorkMan::btnDelClick() {
    focusGrid();
    UP_GridDelete(this, u_Title, cxgWork, qrWork);
}

// Opens the read-only code dialog on list 41, the same list UP_SetStates loads, limited to codes
// in use. On cancel it returns false and leaves the outputs untouched. ABool is normalised to "1"
// or "0" and is stored in tchk_yn.
bool TfrmWorkMan::UF_PickStateCode(int& ACode, QString& AName, QString& ABool) {
    TdlgBase dlg(this, dm_);
    dlg.d_Gbn = 41;
    dlg.d_UseYN = QStringLiteral("1");
    dlg.qrMaster->ReadOnly = true;
    dlg.SetTitle(u_Title + QStringLiteral(" 상태"));
    dlg.setModal(true);
    UF_ExecModal(&dlg);
    if (!dlg.r_OK) return false;
    ACode = dlg.r_Code;
    AName = dlg.r_Name;
    ABool = dlg.r_Bool == u'1' ? QStringLiteral("1") : QStringLiteral("0");
    return true;
}

// ARecNo is a record number of the query; a closed query or an out-of-range number does nothing.
// The query is moved to that record first so the FieldByName writes land on it, and no Post
// follows here, unlike in UP_BatchState.
void TfrmWorkMan::UP_PickState(int ARecNo) {
    if (!qrWork->Active() || ARecNo < 0 || ARecNo >= qrWork->RecordCount()) return;
    if (qrWork->RecNo() != ARecNo) qrWork->MoveTo(ARecNo);
    int code = 0;
    QString name, late;
    if (!UF_PickStateCode(code, name, late)) return;
    try {
        qrWork->FieldByName(QStringLiteral("state")).SetValue(code);
        qrWork->FieldByName(QStringLiteral("state_nm")).SetValue(name);
        qrWork->FieldByName(QStringLiteral("tchk_yn")).SetValue(late);
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
    }
}

// The dialog opens at the field's stored stamp when UF_WrkParse can read it and otherwise at the
// current time, so an empty e_dt starts at now. The choice is written back through UF_WrkStamp,
// the same format new rows get for s_dt.
void TfrmWorkMan::UP_PickDateTime(int ARecNo, const QString& AField) {
    if (!qrWork->Active() || ARecNo < 0 || ARecNo >= qrWork->RecordCount()) return;
    if (qrWork->RecNo() != ARecNo) qrWork->MoveTo(ARecNo);
    TdlgGetDateTime dlg(this);
    const QDateTime was = UF_WrkParse(qrWork->FieldByName(AField).AsString());
    dlg.r_DateTime = was.isValid() ? was : UF_Now();
    dlg.setModal(true);
    UF_ExecModal(&dlg);
    if (!dlg.r_OK) return;
    try {
        qrWork->FieldByName(AField).SetValue(UF_WrkStamp(dlg.r_DateTime));
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
    }
}

// Starting hands the current time to u_Alarm before the one-minute timer runs; stopping also
// silences a sound that is still playing.
void TfrmWorkMan::UP_SetAlarm(bool AOn) {
    if (AOn) {
        u_Alarm.UP_Start(UF_Now());
        tmAlarm->start();
    } else {
        tmAlarm->stop();
        if (u_Sound) u_Sound->Stop();
    }
}

void TfrmWorkMan::UP_AlarmTick() {
    // while a task is being typed the minute stays unchecked: the next tick
    // looks at it
    if (!qrWork->Active() || qrWork->State() != TQuery::dsBrowse) return;
    // The timer is stopped while checking so further ticks cannot pile up behind the modal
    // message. It restarts at the end only if the alarm box is still checked, so unchecking it
    // while the message is open ends the alarm.
    tmAlarm->stop();
    try {
        QList<TAlarmTask> tasks;
        tasks.reserve(qrWork->RecordCount());
        const int ttl = qrWork->FieldIndex(QStringLiteral("ttl")),
                  gbn = qrWork->FieldIndex(QStringLiteral("alarm_gbn")),
                  s = qrWork->FieldIndex(QStringLiteral("s_dt")),
                  e = qrWork->FieldIndex(QStringLiteral("e_dt"));
        // Every record of the query is scanned, and only tasks whose alarm_gbn holds the start or
        // end value are passed on; rows set to C_AlarmNone are left out.
        for (int r = 0; r < qrWork->RecordCount(); ++r) {
            const QString alarm = qrWork->RowValue(r, gbn).toString();
            if (alarm != C_AlarmStart && alarm != C_AlarmEnd) continue;
            tasks.append({qrWork->RowValue(r, ttl).toString(), alarm,
                          qrWork->RowValue(r, s).toString(), qrWork->RowValue(r, e).toString()});
        }
        // The gap in edGap goes to u_Alarm together with the current time; an empty result means
        // there is nothing to announce, so no sound and no message.
        const QStringList lines = u_Alarm.UF_Check(tasks, UF_Now(), edGap->value());
        if (!lines.isEmpty()) {
            if (u_Sound) u_Sound->Play();
            UP_MsgInfo(this, u_Title, lines.join(QStringLiteral("\r\n")));
        }
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
    }
    if (ckxAlarm->isChecked()) tmAlarm->start();
}

void TfrmWorkMan::UP_Export() {
    focusGrid();
    // Commits the cell being edited so the export includes it.
    cxgWork->PostEditor();
    dm_->UP_ExportToText(this, qrWork, QStringLiteral("작업관리"));
}

// Works on the current row only: each day from the date part of s_dt to the date part of e_dt,
// read as yyyy-MM-dd from the first ten characters, gets the task title. A task spanning three
// days touches three schedule days.
void TfrmWorkMan::UP_CopyToSchedule() {
    focusGrid();
    cxgWork->PostEditor();
    if (!qrWork->Active() || qrWork->IsEmpty()) return;
    const QString sdt = qrWork->FieldByName(QStringLiteral("s_dt")).AsString().trimmed();
    const QString edt = qrWork->FieldByName(QStringLiteral("e_dt")).AsString().trimmed();
    const QString ttl = qrWork->FieldByName(QStringLiteral("ttl")).AsString();
    const QDate first = QDate::fromString(sdt.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(edt.left(10), QStringLiteral("yyyy-MM-dd"));
    // A start later than the end passes this check; the day loop then runs zero times, nothing is
    // pending and no message appears.
    if (sdt.isEmpty() || edt.isEmpty() || !first.isValid() || !last.isValid()) {
        UP_MsgError(this, u_Title, QStringLiteral("기간 설정이 잘못 되었습니다!"));
        return;
    }
    if (UF_MsgYesNo(this, u_Title, QStringLiteral("선택된 내용을 일정으로 등록하시겠습니까?"),
                    false) != C_IdYes)
        return;
    // Cancelling the colour dialog still copies: new days get white and existing days keep their
    // colour.
    bool colourChosen = false;
    int colour = TColorBox::C_White;
    {
        TdlgGetColor dlg(this);
        dlg.setModal(true);
        UF_ExecModal(&dlg);
        colourChosen = dlg.r_OK;
        if (colourChosen) colour = dlg.r_Color;
    }
    try {
        // Only the days in range are loaded, so Locate searches just those.
        qrSch->Close();
        qrSch->SetParam(QStringLiteral("f_date"), first);
        qrSch->SetParam(QStringLiteral("t_date"), last);
        qrSch->Open();
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            if (qrSch->Locate(QStringLiteral("sch_date"), d)) {
                const QString text = qrSch->FieldByName(QStringLiteral("cont")).AsString();
                const QString merged = UF_AddLine(text, ttl);
                // a day that already has the title as a line of its own stays as it is
                if (merged == text) continue;
                qrSch->FieldByName(QStringLiteral("cont")).SetValue(merged);
                if (colourChosen) qrSch->FieldByName(QStringLiteral("bg_color")).SetValue(colour);
                qrSch->Post();
            } else {
                qrSch->Append();
                qrSch->FieldByName(QStringLiteral("sch_date")).SetValue(d);
                qrSch->FieldByName(QStringLiteral("cont")).SetValue(ttl);
                qrSch->FieldByName(QStringLiteral("bg_color")).SetValue(colour);
                qrSch->Post();
            }
        }
        // The cache is applied, with dm_->UP_UpdateDateTime as the callback, and the success
        // message shown only when at least one day was changed or added.
        if (qrSch->UpdatesPending()) {
            UP_ApplyCached(dm_->dbMain, {qrSch}, [this] { dm_->UP_UpdateDateTime(this); });
            UP_MsgInfo(this, u_Title, QStringLiteral("해당 내용이 일정으로 등록되었습니다!"));
        }
        qrSch->Close();
    } catch (const std::exception& e) {
        // On any error the cached schedule edits are dropped before the query closes.
        qrSch->CancelUpdates();
        qrSch->Close();
        UP_ShowSaveError(this, u_Title, e);
    }
}

void TfrmWorkMan::UP_BatchState() {
    focusGrid();
    cxgWork->PostEditor();
    if (!qrWork->Active() || qrWork->IsEmpty()) return;
    // The selection is read before the state dialog opens.
    const QList<int> rows = UF_SelectedRows();
    int code = 0;
    QString name, late;
    if (!UF_PickStateCode(code, name, late)) return;
    UP_ShowWait(C_WaitText);
    cxgWork->setUpdatesEnabled(false);
    try {
        // each selected task is found again by its key, in selection order
        const int seqField = qrWork->FieldIndex(QStringLiteral("seq"));
        QList<QVariant> seqs;
        for (int r : rows)
            seqs << qrWork->RowValue(r, seqField);
        for (const QVariant& seq : seqs) {
            // A key that can no longer be found is skipped without a message.
            if (!qrWork->Locate(QStringLiteral("seq"), seq)) continue;
            qrWork->FieldByName(QStringLiteral("state")).SetValue(code);
            qrWork->FieldByName(QStringLiteral("state_nm")).SetValue(name);
            qrWork->FieldByName(QStringLiteral("tchk_yn")).SetValue(late);
            qrWork->Post();
        }
    } catch (const std::exception& e) {
        // Rows posted before the error stay posted in qrWork's cache; this path only restores
        // painting and the wait box.
        cxgWork->setUpdatesEnabled(true);
        UP_HideWait();
        UP_ShowSaveError(this, u_Title, e);
        return;
    }
    cxgWork->setUpdatesEnabled(true);
    UP_HideWait();
    UP_MsgInfo(this, u_Title, QStringLiteral("상태가 일괄 변경되었습니다!"));
}

void TfrmWorkMan::UP_Print() {
    focusGrid();
    // Only a No answer cancels. The report gets the grid's current WHERE line, so it covers the
    // same filter.
    if (UF_MsgYesNo(this, u_Title, QStringLiteral("작업 내역을 미리보기 하시겠습니까?"), false) ==
        C_IdNo)
        return;
    TqrptWorkMan r(dm_);
    r.UP_SetWhere(qrWork->SQL[5]);
    UP_PreviewReport(this, r);
}

// Only list 41 has further effects here: after the state codes are edited, pending changes are
// saved, the state combo is rebuilt and the grid reloaded so row colours follow the new codes. For
// lists 42 and 43, or when UF_SetBase returns false, nothing more happens.
void TfrmWorkMan::UP_EditCodes(int AGbn) {
    focusGrid();
    const QString title = u_Title + (AGbn == 41   ? QStringLiteral(" 상태")
                                     : AGbn == 42 ? QStringLiteral(" 중요도")
                                                  : QStringLiteral(" 분류"));
    if (!UF_SetBase(*dm_, AGbn, title) || AGbn != 41) return;
    if (!UP_SaveData(false)) return;
    UP_SetStates(); // the filter is back on "전체"
    UP_Refresh();
    cxgWork->viewport()->update();
}
