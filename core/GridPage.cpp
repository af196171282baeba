#include "core/GridPage.h"

#include "core/MainDM.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/lib/LarkLib.h"

#include <QKeyEvent>
#include <QWidget>

void UP_PlaceTopButtons(QWidget* APanel, int ATop, QWidget* AMenu,
                        const QList<QWidget*>& AButtons) {
    int x = APanel->width() - 5 - AMenu->width();
    AMenu->move(x, ATop);
    for (QWidget* b : AButtons) {
        x -= b->width() + 1;
        b->move(x, ATop);
    }
}

bool UF_PageKey(QKeyEvent* AEvent, const TPageKeys& AKeys) {
    const auto mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    const int key = AEvent->key();
    if (key == Qt::Key_F5 && mods == Qt::NoModifier) {
        AKeys.Refresh();
        return true;
    }
    if (mods == Qt::ControlModifier) {
        const std::function<void()>* f = key == Qt::Key_N   ? &AKeys.New
                                         : key == Qt::Key_D ? &AKeys.Delete
                                         : key == Qt::Key_S ? &AKeys.Save
                                                            : nullptr;
        if (f) {
            (*f)();
            return true;
        }
    }
    if (mods == Qt::AltModifier && key >= Qt::Key_1 && key < Qt::Key_1 + AKeys.AltTargets.size()) {
        AKeys.AltTargets[key - Qt::Key_1]->setFocus();
        return true;
    }
    return false;
}

void UP_GridAppend(QWidget* AOwner, const QString& ATitle, TDBGrid* AGrid, TQuery* AQuery) {
    AGrid->PostEditor();
    if (!AQuery->Active()) return;
    try {
        AQuery->Append();
    } catch (const std::exception& e) {
        UP_MsgError(AOwner, ATitle, C_SaveErrText, QString::fromUtf8(e.what()));
        return;
    }
    if (AQuery->State() == TQuery::dsInsert)
        AGrid->FocusCell(AQuery->RecNo(), AGrid->FirstVisibleColumn());
}

void UP_GridDelete(QWidget* AOwner, const QString& ATitle, TDBGrid* AGrid, TQuery* AQuery) {
    AGrid->PostEditor();
    if (!AQuery->Active() || AQuery->IsEmpty()) return;
    if (UF_MsgYesNo(AOwner, ATitle, QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) !=
        C_IdYes)
        return;
    try {
        AQuery->Delete();
    } catch (const std::exception& e) {
        UP_MsgError(AOwner, ATitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

bool UF_GridSave(QWidget* AOwner, const QString& ATitle, TdmMain* ADm, TDBGrid* AGrid,
                 TQuery* AQuery, bool AShowMsg) {
    AGrid->PostEditor();
    if (!AQuery->Active()) return true;
    TDatabase& db = ADm->dbMain;
    try {
        AQuery->Post();
        if (!AQuery->UpdatesPending()) return true;
        if (!db.InTransaction()) db.StartTransaction();
        ADm->UP_UpdateDateTime(AOwner);
        AQuery->ApplyUpdates();
        db.Commit();
        AQuery->CommitUpdates();
    } catch (const std::exception& e) {
        db.RollbackQuietly();
        UP_MsgError(AOwner, ATitle, C_SaveErrText, QString::fromUtf8(e.what()));
        return false;
    }
    if (AShowMsg) UP_MsgInfo(AOwner, ATitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

void UP_GridDrop(TDBGrid* AGrid, TQuery* AQuery) {
    AGrid->PostEditor();
    if (AQuery->State() != TQuery::dsBrowse) AQuery->Cancel();
    AQuery->CancelUpdates();
}
