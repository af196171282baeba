#pragma once
#include <QByteArray>
#include <QString>

// The code pages of RTF text: \ansicpgN for the document, \fcharsetN or
// \cpgN for each font. Decoding goes through iconv (code page 949 through the
// project's one helper); a code page iconv does not know is read as 1252.
namespace RtfCodePage {

constexpr int kWestern = 1252;
constexpr int kKorean = 949;

// The code page of a font character set; 0 for the default set, which means
// the document's code page.
int ofCharset(int ACharset);
QString decode(int ACodePage, const QByteArray& ABytes);
// Code page 949 bytes of one UTF-16 unit, high byte first, or 0 when the
// unit has no two-byte form that reads back as the same character.
quint16 koreanCode(char16_t AUnit);

} // namespace RtfCodePage
