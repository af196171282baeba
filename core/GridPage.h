#pragma once
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QKeyEvent;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class TDBGrid;
class TQuery;
class TdmMain;

// What the module pages over one editable grid share: the top bar's buttons,
// their keys, and a grid query's new row, delete, save and drop.

// "도구 메뉴": the tool button that opens the page's menu at once.
QToolButton* UF_MenuButton(QWidget* ABar);
// "등록(&N)", "삭제(&D)", "저장(&S)" and "도구 메뉴" on the top bar, each of
// AButton's size, the menu button AMenuWidth wide.
struct TPageButtons {
    QPushButton *New, *Del, *Save;
    QToolButton* Menu;
};
TPageButtons UF_PageButtons(QWidget* ABar, QSize AButton, int AMenuWidth);
// The page's layout: the top bar over a vertical splitter of AUpper, which
// takes the room, and ALower.
QSplitter* UF_PageBody(QWidget* APage, QWidget* ATop, QWidget* AUpper, QWidget* ALower);

// "도구 메뉴" 5 pixels from the panel's right edge, each button in AButtons
// (right to left) 1 pixel left of the one before.
void UP_PlaceTopButtons(QWidget* APanel, int ATop, QWidget* AMenu, const QList<QWidget*>& AButtons);

// The page keys: F5 refresh, Ctrl+N/D/S new, delete, save, Alt+1.. the
// focus targets in order. True when the key was one of them.
struct TPageKeys {
    std::function<void()> Refresh, New, Delete, Save;
    QList<QWidget*> AltTargets;
};
bool UF_PageKey(QKeyEvent* AEvent, const TPageKeys& AKeys);

// Appends a row and puts the focus into its first cell; errors are shown.
void UP_GridAppend(QWidget* AOwner, const QString& ATitle, TDBGrid* AGrid, TQuery* AQuery);
// Asks, then deletes the current row from the cache (a row still being
// inserted is only dropped); errors are shown.
void UP_GridDelete(QWidget* AOwner, const QString& ATitle, TDBGrid* AGrid, TQuery* AQuery);
// Writes the query's cached changes with the last-change stamp in one
// transaction; on failure rolls back, shows why and keeps every change.
bool UF_GridSave(QWidget* AOwner, const QString& ATitle, TdmMain* ADm, TDBGrid* AGrid,
                 TQuery* AQuery, bool AShowMsg);
// Leaving without saving: the open editor, the row being edited and the
// cached changes are dropped.
void UP_GridDrop(TDBGrid* AGrid, TQuery* AQuery);
