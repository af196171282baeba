#include "notes/NoteSearch.h"

#include "notes/NoteList.h"

#include <QSet>
#include <QTextDocument>
#include <algorithm>

namespace notes {

namespace {
QTextDocument::FindFlags flagsOf(int ATypes) {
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

QList<int> UF_TreeOrder(const TNoteList* AList) {
    QList<int> out;
    QSet<int> seen; // a damaged file's cycle is walked once
    AList->UP_LoadAll();
    QList<int> stack = AList->UF_Children(0);
    std::reverse(stack.begin(), stack.end());
    while (!stack.isEmpty()) {
        const int seq = stack.takeLast();
        if (seen.contains(seq)) continue;
        seen.insert(seq);
        out << seq;
        const QList<int> kids = AList->UF_Children(seq);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack << *it;
    }
    return out;
}

int UF_FindTitle(const QList<int>& AOrder, int AStart, const QString& ALowerText,
                 const std::function<QString(int)>& ATitle) {
    for (int i = std::max(AStart, 0); i < AOrder.size(); ++i)
        if (UF_LowerLatin(ATitle(AOrder[i])).contains(ALowerText)) return i;
    return -1;
}

} // namespace notes
