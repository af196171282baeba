#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Code page 949 (the Korean ANSI code page) through glibc iconv. Every text
// file the programs read or write, and the scrambler, go through here.
namespace Cp949 {

// The bytes of text, or nothing when a character has no code page 949 form.
std::optional<QByteArray> encodeStrict(const QString& text);
// The bytes of text, each character without a code page 949 form written as '?'.
QByteArray encode(const QString& text);
bool canEncode(const QString& text);
// Bytes that are not valid code page 949 decode as U+FFFD.
QString decode(const QByteArray& bytes);

} // namespace Cp949
