#pragma once
#include <QString>
#include <exception>

// Quotes a text for SQL: single quotes around it, inner quotes doubled.
QString UF_QuotedStr(const QString& AText);
// The detail line of a data error: its number, CR LF, its message.
QString UF_ErrorDetail(const std::exception& AError);
