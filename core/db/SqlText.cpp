/*
 * SQL text helpers: quoting a literal, and a two-line error detail whose number is the database
 * code, or 0 for exceptions that are not EDbError.
 */
#include "core/db/SqlText.h"

#include "core/db/DbError.h"

namespace {
int errorNumber(const std::exception& e) {
    if (auto* d = dynamic_cast<const EDbError*>(&e)) return d->Code;
    return 0;
}
} // namespace

QString UF_QuotedStr(const QString& AText) {
    QString s = AText;
    // Doubling inner quotes turns O'Brien into 'O''Brien'.
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString UF_ErrorDetail(const std::exception& AError) {
    return QString::number(errorNumber(AError)) + QStringLiteral("\r\n") +
           QString::fromUtf8(AError.what());
}
