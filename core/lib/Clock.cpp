/*
 * Serves the current time from the system clock unless UP_SetNow has fixed it.
 */
#include "core/lib/Clock.h"

namespace {
QDateTime g_fixed;
}

QDateTime UF_Now() {
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
QDate UF_Today() {
    return UF_Now().date();
}
void UP_SetNow(const QDateTime& AValue) {
    g_fixed = AValue;
}
