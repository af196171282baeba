#pragma once
#include <QDate>
#include <QDateTime>

// The one source of "today" and "now"; tests may fix it.
QDateTime UF_Now();
QDate UF_Today();
// Fixes the clock at AValue (time keeps still); an invalid value restores the system clock.
void UP_SetNow(const QDateTime& AValue);
