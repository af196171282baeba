#pragma once
#include <QString>
#include <stdexcept>

// A failure of the data-access layer; Code is SQLite's (extended) result code.
class EDbError : public std::runtime_error {
public:
    EDbError(int ACode, const QString& AMessage)
        : std::runtime_error(AMessage.toStdString()), Code(ACode), Message(AMessage) {}
    int Code;
    QString Message;
};
