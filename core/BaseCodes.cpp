/*
 * Window-side helpers over the pims_env code groups. UF_GetBase and UF_SetBase open a TdlgBase
 * dialog modally over the active window: read-only for picking, editable for upkeep. UP_SetCBX
 * fills a combo box straight from a query. The combo's item i and AList[i] always correspond,
 * because both lists are cleared and appended together.
 */
#include "core/BaseCodes.h"

#include "core/BaseDlg.h"
#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QApplication>
#include <QComboBox>

bool UF_GetBase(TdmMain& ADM, TQuery* AQuery, int AGbn, const QString& ATitle,
                const QString& ACodeField, const QString& ANameField) {
    // An inactive query gets no dialog and no change.
    if (!AQuery || !AQuery->Active()) return false;
    QWidget* owner = QApplication::activeWindow();
    TdlgBase dlg(owner, &ADM);
    dlg.d_Gbn = AGbn;
    // A read-only qrMaster puts the dialog in picking mode, and use_yn "1" limits the list to
    // codes in use.
    dlg.d_UseYN = QStringLiteral("1");
    dlg.qrMaster->ReadOnly = true;
    dlg.SetTitle(ATitle);
    dlg.setModal(true);
    UF_ExecModal(&dlg);
    if (!dlg.r_OK) return false;
    try {
        // A row already being edited or inserted is written as it is; otherwise Edit is called
        // first. A failure of either step shows the error and returns false.
        if (AQuery->State() != TQuery::dsEdit && AQuery->State() != TQuery::dsInsert)
            AQuery->Edit();
        AQuery->FieldByName(ACodeField).SetValue(dlg.r_Code);
        AQuery->FieldByName(ANameField).SetValue(dlg.r_Name);
        return true;
    } catch (const std::exception& e) {
        UP_MsgError(owner, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
        return false;
    }
}

bool UF_SetBase(TdmMain& ADM, int AGbn, const QString& ATitle) {
    TdlgBase dlg(QApplication::activeWindow(), &ADM);
    dlg.d_Gbn = AGbn;
    // "%" matches every use_yn, so retired codes can be maintained too. r_OK is set only after a
    // successful save.
    dlg.d_UseYN = QStringLiteral("%");
    dlg.SetTitle(ATitle);
    dlg.setModal(true);
    UF_ExecModal(&dlg);
    return dlg.r_OK;
}

void UP_SetCBX(TdmMain& ADM, QComboBox* AComboBox, QStringList& AList, int AGbn, bool AAll,
               int AOrd, const QString& AUseYN) {
    // The tag stays 1 and signals stay blocked while the lists are rebuilt, so no change of index
    // is reported mid-fill. The earlier blocking state is restored at the end.
    AComboBox->setProperty("tag", 1);
    AComboBox->setUpdatesEnabled(false);
    const bool blocked = AComboBox->blockSignals(true);
    AList.clear();
    AComboBox->clear();
    if (AAll) {
        AList << QStringLiteral("0");
        AComboBox->addItem(QStringLiteral("전체"));
    }
    try {
        TQuery q(&ADM.dbMain);
        q.SQL = QStringList{QStringLiteral("SELECT base_code, s_value"),
                            QStringLiteral("FROM pims_env"),
                            QStringLiteral("WHERE gbn = ") + QString::number(AGbn),
                            QStringLiteral("AND use_yn LIKE ") + UF_QuotedStr(AUseYN),
                            QStringLiteral("ORDER BY ") + QString::number(AOrd)};
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            AList << QString::number(q.Fields(0).AsLargeInt());
            AComboBox->addItem(q.Fields(1).AsString());
        }
    } catch (const std::exception& e) {
        UP_ShowDbError(AComboBox, e);
    }
    if (AComboBox->count() > 0) AComboBox->setCurrentIndex(0);
    AComboBox->blockSignals(blocked);
    AComboBox->setUpdatesEnabled(true);
    AComboBox->setProperty("tag", 0);
}
