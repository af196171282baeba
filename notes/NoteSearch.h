#pragma once
#include <QList>
#include <QString>
#include <QTextCursor>

class QTextDocument;

// Searching the notes: text in a body (find, replace one, replace all), and
// the case rule of the title search.
namespace notes {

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

} // namespace notes
