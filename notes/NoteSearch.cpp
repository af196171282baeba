/*
 * Turns the option bits into Qt's find flags and runs the searches on a QTextDocument. Replace-all
 * repeats find and replace-selection inside one edit block, so a single undo reverts every
 * replacement.
 */
#include "notes/NoteSearch.h"

#include <QTextDocument>

namespace notes {

namespace {
QTextDocument::FindFlags flagsOf(int ATypes) {
    // With neither bit set the flags stay empty: the search ignores case and matches inside words.
    QTextDocument::FindFlags f;
    if (ATypes & C_SearchWholeWord) f |= QTextDocument::FindWholeWords;
    if (ATypes & C_SearchMatchCase) f |= QTextDocument::FindCaseSensitively;
    return f;
}
} // namespace

QTextCursor UF_FindInBody(QTextDocument* ADoc, const QString& AText, int AFrom, int ATypes) {
    if (AText.isEmpty()) return {};
    return ADoc->find(AText, AFrom, flagsOf(ATypes));
}

void UP_ReplaceSelection(QTextCursor& ACursor, const QString& AText) {
    const int start = ACursor.selectionStart();
    ACursor.insertText(AText);
    // insertText leaves the cursor after the new text with nothing selected; anchoring at the old
    // start selects the inserted text, e.g. "cat" at 10 replaced by "lion" selects 10 to 14.
    ACursor.setPosition(start);
    ACursor.setPosition(start + int(AText.size()), QTextCursor::KeepAnchor);
}

int UF_ReplaceAll(QTextDocument* ADoc, const QString& AFind, const QString& AReplace, int ATypes,
                  QTextCursor* ALast) {
    if (AFind.isEmpty()) return 0;
    const QTextDocument::FindFlags flags = flagsOf(ATypes);
    QTextCursor block(ADoc);
    block.beginEditBlock();
    int count = 0;
    int from = 0;
    QTextCursor last;
    for (;;) {
        QTextCursor c = ADoc->find(AFind, from, flags);
        if (c.isNull()) break;
        UP_ReplaceSelection(c, AReplace);
        // Searching on from the end of the replacement keeps text inside the replacement from
        // being matched again.
        from = c.selectionEnd();
        last = c;
        ++count;
    }
    block.endEditBlock();
    if (ALast && !last.isNull()) *ALast = last;
    return count;
}

QString UF_LowerLatin(const QString& AText) {
    QString out = AText;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

} // namespace notes
