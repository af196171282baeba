#pragma once
#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include <functional>

class QTextCursor;
class QTextDocument;

// RTF, as word processors and rich-edit controls exchange it, to and from
// QTextDocument: text in the document's and fonts' code pages or \uN,
// character runs (font, size, bold, italic, underline, strike-out, text and
// highlight colours), paragraphs (alignment, indents, spacing), line breaks,
// tabs and JPEG or PNG pictures.

// Pictures read from RTF are document resources (QImage) under a unique
// "rtfpict:" URL; their image format keeps the original JPEG or PNG bytes in
// this property, and the writer writes those bytes back unchanged. Set it on
// pictures inserted from files to keep them as they are.
constexpr int kRtfPictureData = QTextFormat::UserProperty + 0x5254;
// Hidden text (\v) is kept, drawn without ink at a tiny size; this property
// marks it and holds its own size in half points.
constexpr int kRtfHiddenText = QTextFormat::UserProperty + 0x5256;

// Whether ABytes begin as RTF does ("{\rtf", after blanks).
bool UF_LooksLikeRtf(const QByteArray& ABytes);

// Replaces ADoc's content by the RTF. False, with ADoc unchanged, when ARtf
// is not RTF at all. Damaged or cut-off RTF gives what could be read and a
// warning for the user in AWarning (empty when all was read).
bool UF_ReadRtf(const QByteArray& ARtf, QTextDocument* ADoc, QString* AWarning = nullptr);
// Told the bytes read of the whole now and then; returns false to stop.
using TRtfProgress = std::function<bool(qsizetype ADone, qsizetype ATotal)>;
// As UF_ReadRtf, reporting progress; false also when AProgress stopped it
// (ADoc then holds what was read up to there).
bool UF_ReadRtf(const QByteArray& ARtf, QTextDocument* ADoc, const TRtfProgress& AProgress,
                QString* AWarning = nullptr);
// Inserts the RTF at ACursor as one undo step (a paste).
bool UF_InsertRtf(const QByteArray& ARtf, QTextCursor& ACursor, QString* AWarning = nullptr);

// The whole document as RTF: code page 949 with Korean fonts, \uN for what
// code page 949 cannot hold; 7-bit bytes only.
QByteArray UF_WriteRtf(const QTextDocument* ADoc);
