/*
 * Implements the notes window's title search, body search and replace, and date insertion over the
 * shared note list, tree and editor. Title search asks the list for matching sequence numbers,
 * takes the first one after a given entry, posts the row being edited before the tree selection
 * moves, and scrolls the hit to the top. Body search and replace work on the editor's rich edit
 * document through UF_FindInBody, UF_ReplaceAll and UP_ReplaceSelection with u_SearchTypes.
 * Replacing and inserting a date need UF_BeginEdit to succeed first, and each change to the body
 * is reported through Changed so the window can refresh its state.
 */
#include "notes/VudiZivaFind.h"

#include "core/db/Query.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/FindTextDlg.h"
#include "notes/NoteList.h"
#include "notes/NoteSearch.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaEditor.h"
#include "notes/VudiZivaTree.h"

#include <QApplication>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>

namespace notes {

TVudiZivaFind::TVudiZivaFind(TNoteList* AList, TVudiZivaTree* ATree, TVudiZivaEditor* AEditor,
                             QWidget* AOwner)
    : QObject(AOwner), u_List(AList), u_Tree(ATree), u_Editor(AEditor), owner_(AOwner) {}

void TVudiZivaFind::UP_AskFindTitle() {
    QString text = u_FindTitle;
    if (!UF_InputBox(owner_, QStringLiteral("제목 찾기"),
                     QStringLiteral("찾고자하는 \"제목\"을 입력하세요!"), text))
        return;
    // The typed text is cut to 30 characters and passed through UF_LowerLatin before it is kept,
    // and the search starts from the first entry (AAfter 0).
    u_FindTitle = UF_LowerLatin(text.left(30));
    UP_FindTitle(0);
}

void TVudiZivaFind::UP_FindTitleNext() {
    // When UF_CurrentSeq gives 0, this searches from the first entry, the same as a new search.
    UP_FindTitle(u_List->UF_CurrentSeq());
}

void TVudiZivaFind::UP_FindTitle(int AAfter) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    // only the hits are looked at; the tree opens the way down to the one shown
    const QList<int> hits = u_List->UF_FindTitles(u_FindTitle);
    // With AAfter 0 the first hit is taken. Otherwise it is the first hit that UF_Before puts
    // after AAfter, so the order of the hits decides which one wins. There is no wrap-around: past
    // the last hit, nothing happens.
    const auto it = std::find_if(hits.cbegin(), hits.cend(), [&](int ASeq) {
        return AAfter == 0 || u_List->UF_Before(AAfter, ASeq);
    });
    if (it == hits.cend()) return;
    const int seq = *it;
    // The edited body and title go into the list's cache before another row is selected.
    if (seq != u_List->UF_CurrentSeq()) {
        u_Editor->UF_PostRow();
        u_Tree->UP_SelectSeq(seq);
    }
    // This scrolls even when the hit is already current, so repeating the search brings it back
    // into view.
    if (QTreeWidgetItem* item = u_Tree->UF_ItemOf(seq))
        u_Tree->tvInfo->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TVudiZivaFind::UP_ShowFindDlg(bool AReplace) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    TQelDBRichEdit* red = u_Editor->redMaster;
    // Replace mode needs an editable body, so the dialog does not open when UF_BeginEdit fails.
    if (AReplace && !red->UF_BeginEdit()) return;
    TdlgFindText d(this, owner_);
    d.setFont(owner_->font());
    if (!AReplace) d.UP_SearchOnly();
    UF_ExecModal(&d);
    red->setFocus();
}

bool TVudiZivaFind::UP_FindTextNext() {
    if (u_FindText.isEmpty()) return false;
    TQelDBRichEdit* red = u_Editor->redMaster;
    // The search starts at the selection's end, so a match that was found and selected is passed
    // over by the next call.
    const QTextCursor found =
        UF_FindInBody(red->document(), u_FindText, red->textCursor().selectionEnd(), u_SearchTypes);
    if (found.isNull()) {
        // The message is parented to the active window (for example the open find dialog) so it
        // shows above it.
        QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : owner_;
        UP_MsgInfo(owner, QStringLiteral("내용 찾기"),
                   QLatin1Char('"') + u_FindText + QStringLiteral("\"을 찾지 못했습니다!"));
        return false;
    }
    red->setTextCursor(found);
    red->ensureCursorVisible();
    return true;
}

void TVudiZivaFind::UP_ReplaceText(QWidget* AHND, bool AAll) {
    TQelDBRichEdit* red = u_Editor->redMaster;
    if (u_FindText.isEmpty() || !red->UF_BeginEdit()) return;
    QTextDocument* doc = red->document();
    if (AAll) {
        QTextCursor last;
        UF_ReplaceAll(doc, u_FindText, u_ReplaceText, u_SearchTypes, &last);
        if (!last.isNull()) red->setTextCursor(last);
        emit Changed();
        UP_MsgInfo(AHND, QStringLiteral("내용 바꾸기"), QStringLiteral("바꾸기가 끝났습니다!"));
        return;
    }
    QTextCursor c = red->textCursor();
    // The selection is replaced only when its text equals u_FindText exactly. Otherwise the next
    // match after the selection is looked up and replaced.
    if (c.selectedText() != u_FindText) {
        c = UF_FindInBody(doc, u_FindText, c.selectionEnd(), u_SearchTypes);
        if (c.isNull()) {
            UP_MsgInfo(AHND, QStringLiteral("내용 바꾸기"),
                       QLatin1Char('"') + u_FindText + QStringLiteral("\"을 찾지 못했습니다!"));
            return;
        }
    }
    UP_ReplaceSelection(c, u_ReplaceText);
    red->setTextCursor(c);
    red->ensureCursorVisible();
    emit Changed();
}

QString TVudiZivaFind::UF_DateText(const QDateTime& ANow) {
    const QLocale ko(QLocale::Korean, QLocale::SouthKorea);
    const QTime t = ANow.time();
    // This is a 12-hour clock: hour 0 shows as 12, 12 as 12, and 14 as 2. For example, 14:05 gives
    // the long Korean date followed by "오후 2시 05분".
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return ko.toString(ANow.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           (t.hour() < 12 ? QStringLiteral("오전") : QStringLiteral("오후")) + QLatin1Char(' ') +
           QString::number(hour) + QStringLiteral("시 ") +
           QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) + QStringLiteral("분");
}

void TVudiZivaFind::UP_InsertDate() {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    // The row is put into edit before the body, and insertText replaces any selection at the
    // caret.
    u_Editor->UP_BeginRowEdit();
    TQelDBRichEdit* red = u_Editor->redMaster;
    if (!red->UF_BeginEdit()) return;
    red->textCursor().insertText(UF_DateText(QDateTime::currentDateTime()));
    emit Changed();
}

} // namespace notes
