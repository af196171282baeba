/*
 * Builds the shared parts of a grid page and carries out the grid query's edit commands. The
 * layout helpers create the top bar's buttons, place them from the right edge and stack the bar
 * over a splitter; UF_PageKey routes the page keys to actions the caller supplies. Each edit
 * command first posts the grid's open editor, so a half-typed cell reaches the query before the
 * query appends, deletes, saves or cancels.
 */
#include "core/GridPage.h"

#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/WindowSave.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/lib/LarkLib.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

QToolButton* UF_MenuButton(QWidget* ABar) {
    auto* b = new QToolButton(ABar);
    b->setText(QStringLiteral("도구 메뉴"));
    b->setPopupMode(QToolButton::InstantPopup);
    // the arrow gets its own room right of the text instead of drawing over it
    b->setStyleSheet(
        QStringLiteral("QToolButton { padding-right: 14px; }\n"
                       "QToolButton::menu-indicator { image: url(:/theme/arrow-down.png); "
                       "subcontrol-origin: padding; subcontrol-position: center right; width: 7px; "
                       "height: 4px; right: 4px; }"));
    return b;
}

TPageButtons UF_PageButtons(QWidget* ABar, QSize AButton, int AMenuWidth) {
    TPageButtons b;
    b.New = new QPushButton(QStringLiteral("등록(&N)"), ABar);
    b.Del = new QPushButton(QStringLiteral("삭제(&D)"), ABar);
    b.Save = new QPushButton(QStringLiteral("저장(&S)"), ABar);
    b.Menu = UF_MenuButton(ABar);
    // The casts give the initializer list a single element type, so one loop can size the three
    // push buttons.
    for (QWidget* w : {static_cast<QWidget*>(b.New), static_cast<QWidget*>(b.Del),
                       static_cast<QWidget*>(b.Save)})
        w->setFixedSize(AButton);
    b.Menu->setFixedSize(AMenuWidth, AButton.height());
    return b;
}

QSplitter* UF_PageBody(QWidget* APage, QWidget* ATop, QWidget* AUpper, QWidget* ALower) {
    auto* sp = new QSplitter(Qt::Vertical, APage);
    sp->addWidget(AUpper);
    sp->addWidget(ALower);
    // Stretch factor 1 on index 0 makes the upper pane take any extra height; neither pane can be
    // collapsed to nothing.
    sp->setStretchFactor(0, 1);
    sp->setChildrenCollapsible(false);
    auto* lay = new QVBoxLayout(APage);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ATop);
    lay->addWidget(sp, 1);
    return sp;
}

void UP_PlaceTopButtons(QWidget* APanel, int ATop, QWidget* AMenu,
                        const QList<QWidget*>& AButtons) {
    // Example: a panel 600 wide and a menu 80 wide put the menu at x 515; a 75-wide button then
    // goes to 439 and the next to 363.
    int x = APanel->width() - 5 - AMenu->width();
    AMenu->move(x, ATop);
    for (QWidget* b : AButtons) {
        x -= b->width() + 1;
        b->move(x, ATop);
    }
}

bool UF_PageKey(QKeyEvent* AEvent, const TPageKeys& AKeys) {
    // The keypad flag is removed, so keys from the numeric keypad count the same as the main keys.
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
    // With three targets only Alt+1 to Alt+3 match; the key's distance from Key_1 indexes
    // AltTargets.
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
        UP_ShowSaveError(AOwner, ATitle, e);
        return;
    }
    // Append may leave the query outside insert state; the focus moves to the first visible cell
    // of the new row only when the query is inserting.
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
        UP_ShowSaveError(AOwner, ATitle, e);
    }
}

bool UF_GridSave(QWidget* AOwner, const QString& ATitle, TdmMain* ADm, TDBGrid* AGrid,
                 TQuery* AQuery, bool AShowMsg) {
    AGrid->PostEditor();
    if (!AQuery->Active()) return true;
    // The callback given to UF_SaveWindow updates the main module's change date and time for this
    // window as part of the save.
    const TSaveResult saved = UF_SaveWindow(AOwner, ATitle, ADm->dbMain, {AQuery},
                                            [ADm, AOwner] { ADm->UP_UpdateDateTime(AOwner); });
    if (saved == TSaveResult::Failed) return false;
    // Any result other than Failed counts as success; only an actual save shows the confirmation,
    // and only when AShowMsg asks for it.
    if (saved == TSaveResult::Saved && AShowMsg)
        UP_MsgInfo(AOwner, ATitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

void UP_GridDrop(TDBGrid* AGrid, TQuery* AQuery) {
    AGrid->PostEditor();
    // A row in edit or insert is cancelled first, then the cached updates are discarded.
    if (AQuery->State() != TQuery::dsBrowse) AQuery->Cancel();
    AQuery->CancelUpdates();
}
