#pragma once
#include "core/db/CachedSave.h"
#include "core/lib/LarkLib.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class TDatabase;
class TQuery;

// The save of a window's queries (UF_SaveCached of core/db): post, write the
// change stamp AStamp and the cached changes in order in one transaction,
// commit. A failure shows the one error box titled ATitle, rolls back and
// leaves every change pending.
TSaveResult UF_SaveWindow(QWidget* AOwner, const QString& ATitle, TDatabase& ADb,
                          const QList<TQuery*>& AQueries, const std::function<void()>& AStamp);

// The same for a save written by statements: AWrite, then AStamp, in one
// transaction. True when saved; a failure rolls back what it began and shows
// the one error box of AKind.
bool UF_SaveWrites(QWidget* AOwner, const QString& ATitle, TDatabase& ADb,
                   const std::function<void()>& AWrite, const std::function<void()>& AStamp,
                   TFailure AKind = TFailure::Save);
