#pragma once
#include <QList>
#include <QString>
#include <QTextCursor>
#include <functional>

class QTextDocument;

// Searching the notes: text in a body (find, replace one, replace all) and
// titles over the whole tree.
namespace notes {

class TNoteList;

// Bits of the search options.
inline constexpr int C_SearchWholeWord = 1;
inline constexpr int C_SearchMatchCase = 2;

// The next occurrence of AText at or after AFrom, selected; a null cursor when
// there is none (no wrap-around).
QTextCursor UF_FindInBody(QTextDocument* ADoc, const QString& AText, int AFrom, int ATypes);
// Replaces every occurrence from the start, each search continuing after the
// previous replacement (a replacement containing the text is not searched
// again), as one undo step. ALast selects the last replacement. The count.
int UF_ReplaceAll(QTextDocument* ADoc, const QString& AFind, const QString& AReplace, int ATypes,
                  QTextCursor* ALast = nullptr);
// Replaces the selection of ACursor by AText and selects the new text.
void UP_ReplaceSelection(QTextCursor& ACursor, const QString& AText);

// Lower case for A-Z only; other characters stay as they are.
QString UF_LowerLatin(const QString& AText);
// Every entry in the order the fully expanded tree shows them.
QList<int> UF_TreeOrder(const TNoteList* AList);
// Index in AOrder of the first entry from AStart whose title, lower-cased
// (A-Z only), contains ALowerText; -1 when none.
int UF_FindTitle(const QList<int>& AOrder, int AStart, const QString& ALowerText,
                 const std::function<QString(int)>& ATitle);

} // namespace notes
