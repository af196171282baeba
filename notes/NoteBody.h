#pragma once
#include <QByteArray>
#include <QVariant>

class QTextDocument;

// The stored form of a note's body (column cont): the RTF of the body as one
// zlib stream (RFC 1950), NULL for an empty body. Values written without
// compression (plain RTF or plain text) stay readable.
namespace notes {

// One zlib stream of ABytes at the default level; false in *AOk when zlib failed.
QByteArray UF_Deflate(const QByteArray& ABytes, bool* AOk);
// The bytes of one complete zlib stream; false in *AOk when AStream is not one.
QByteArray UF_Inflate(const QByteArray& AStream, bool* AOk);

// The value to store for ADoc: NULL when it is empty, else its RTF
// compressed (the plain RTF when compressing failed).
QVariant UF_BodyValue(const QTextDocument* ADoc);
// The stored value of ARtf (already written RTF): as UF_BodyValue.
QVariant UF_PackRtf(const QByteArray& ARtf);
// The RTF (or text) a stored value holds: inflated, or the value itself
// when it does not inflate.
QByteArray UF_UnpackBody(const QVariant& AValue);
// Shows a stored value in ADoc: RTF when it is RTF, otherwise plain text
// (UTF-8 when valid, code page 949 otherwise). NULL clears ADoc.
void UP_LoadBody(const QVariant& AValue, QTextDocument* ADoc);
// Loads file bytes the same way (an imported file: RTF or plain text).
void UP_LoadText(const QByteArray& ABytes, QTextDocument* ADoc);

} // namespace notes
