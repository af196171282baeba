/*
 * Converts between RTF bytes and QTextDocument through TRtfReader and TRtfWriter. Reading and
 * inserting first check that the bytes look like RTF, then feed a text cursor inside one edit
 * block and pass the reader's warning back to the caller.
 */
#include "rtf/Rtf.h"

#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

bool UF_LooksLikeRtf(const QByteArray& ABytes) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Leading spaces, tabs and line breaks are skipped, so "  \n{\rtf1" counts as RTF; a byte
    // order mark or any other byte before the brace does not.
    const auto start = std::find_if_not(ABytes.begin(), ABytes.end(), blank);
    return QByteArrayView(start, ABytes.end()).startsWith("{\\rtf");
}

bool UF_ReadRtf(const QByteArray& ARtf, QTextDocument* ADoc, QString* AWarning) {
    return UF_ReadRtf(ARtf, ADoc, TRtfProgress(), AWarning);
}

bool UF_ReadRtf(const QByteArray& ARtf, QTextDocument* ADoc, const TRtfProgress& AProgress,
                QString* AWarning) {
    if (AWarning) AWarning->clear();
    // A null document or bytes that are not RTF return before anything is cleared, which is what
    // leaves the document unchanged.
    if (!ADoc || !UF_LooksLikeRtf(ARtf)) return false;
    // loading is not an edit the user can undo
    const bool undo = ADoc->isUndoRedoEnabled();
    // Undo stays off while the document is cleared and filled, and its previous setting comes back
    // after the edit block ends.
    ADoc->setUndoRedoEnabled(false);
    ADoc->clear();
    QTextCursor cursor(ADoc);
    cursor.beginEditBlock();
    TRtfReader reader(cursor, true);
    reader.setProgress(AProgress);
    const bool read = reader.read(ARtf);
    cursor.endEditBlock();
    ADoc->setUndoRedoEnabled(undo);
    // A freshly loaded document is marked unmodified, including after a partial read.
    ADoc->setModified(false);
    if (AWarning) *AWarning = reader.warning();
    return read;
}

bool UF_InsertRtf(const QByteArray& ARtf, QTextCursor& ACursor, QString* AWarning) {
    if (AWarning) AWarning->clear();
    if (ACursor.isNull() || !UF_LooksLikeRtf(ARtf)) return false;
    ACursor.beginEditBlock();
    // Any selection is replaced, and the removal and the insert share one edit block, so one undo
    // reverts both.
    ACursor.removeSelectedText();
    TRtfReader reader(ACursor, false);
    reader.read(ARtf);
    ACursor.endEditBlock();
    if (AWarning) *AWarning = reader.warning();
    // Once the bytes look like RTF this returns true even when the reader could not read all of
    // them; the warning tells the caller.
    return true;
}

QByteArray UF_WriteRtf(const QTextDocument* ADoc) {
    if (!ADoc) return {};
    return TRtfWriter(ADoc).write();
}
