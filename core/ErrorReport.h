#pragma once
#include <QString>
#include <exception>

class QWidget;

// The text of the standard report of a failed data operation.
inline const QString C_DbErrText = QStringLiteral("처리 도중 오류가 발생하였습니다!");

// The standard report of a failed data operation: the application title,
// C_DbErrText, and the error's number and message as detail.
void UP_ShowDbError(QWidget* AHND, const std::exception& AError);
