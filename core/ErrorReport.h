#pragma once
#include "core/lib/LarkLib.h"

#include <QString>
#include <exception>

class QWidget;

// The report of a failed operation (UP_MsgFailure) with AError as detail.
void UP_ShowError(QWidget* AHND, const QString& ACaption, TFailure AKind,
                  const std::exception& AError);
// A window's failed save or command, titled ACaption.
inline void UP_ShowSaveError(QWidget* AHND, const QString& ACaption, const std::exception& AError) {
    UP_ShowError(AHND, ACaption, TFailure::Save, AError);
}
// A data module's failed operation, titled with the application title.
void UP_ShowDbError(QWidget* AHND, const std::exception& AError);
