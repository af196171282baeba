// Title search, body search and replace, and the date insertion of the notes window.
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/FindTextDlg.h"
#include "notes/NoteList.h"
#include "notes/NoteSearch.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaFrm.h"

#include <QApplication>
#include <QLocale>
#include <QTreeWidget>

namespace notes {

void TfrmVudiZiva::UP_AskFindTitle() {
    QString text = u_FindTitle;
    if (!UF_InputBox(this, QStringLiteral("제목 찾기"),
                     QStringLiteral("찾고자하는 \"제목\"을 입력하세요!"), text))
        return;
    u_FindTitle = UF_LowerLatin(text.left(30));
    UP_FindTitle(0);
}

void TfrmVudiZiva::UP_FindTitleNext() {
    const QList<int> order = UF_TreeOrder(u_List);
    UP_FindTitle(int(order.indexOf(u_List->UF_CurrentSeq())) + 1);
}

void TfrmVudiZiva::UP_FindTitle(int AStart) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    UP_ExpandAll();
    const QList<int> order = UF_TreeOrder(u_List);
    const int i = UF_FindTitle(order, AStart, u_FindTitle,
                               [this](int ASeq) { return u_List->UF_TitleOf(ASeq); });
    if (i < 0) return;
    const int seq = order[i];
    if (seq != u_List->UF_CurrentSeq()) {
        const int left = u_List->UF_CurrentSeq();
        const bool posted = UF_Editing();
        UP_PostRow();
        if (posted && left) placeItem(left);
        UP_SelectSeq(seq);
    }
    if (QTreeWidgetItem* item = UF_ItemOf(seq))
        tvInfo->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TfrmVudiZiva::UP_ShowFindDlg(bool AReplace) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    if (AReplace && !redMaster->UF_BeginEdit()) return;
    TdlgFindText d(this);
    d.setFont(font());
    if (!AReplace) d.UP_SearchOnly();
    UF_ExecModal(&d);
    redMaster->setFocus();
}

bool TfrmVudiZiva::UP_FindTextNext() {
    if (u_FindText.isEmpty()) return false;
    const QTextCursor found = UF_FindInBody(redMaster->document(), u_FindText,
                                            redMaster->textCursor().selectionEnd(), u_SearchTypes);
    if (found.isNull()) {
        QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        UP_MsgInfo(owner, QStringLiteral("내용 찾기"),
                   QLatin1Char('"') + u_FindText + QStringLiteral("\"을 찾지 못했습니다!"));
        return false;
    }
    redMaster->setTextCursor(found);
    redMaster->ensureCursorVisible();
    return true;
}

void TfrmVudiZiva::UP_ReplaceText(QWidget* AHND, bool AAll) {
    if (u_FindText.isEmpty() || !redMaster->UF_BeginEdit()) return;
    QTextDocument* doc = redMaster->document();
    if (AAll) {
        QTextCursor last;
        UF_ReplaceAll(doc, u_FindText, u_ReplaceText, u_SearchTypes, &last);
        if (!last.isNull()) redMaster->setTextCursor(last);
        updateState();
        UP_MsgInfo(AHND, QStringLiteral("내용 바꾸기"), QStringLiteral("바꾸기가 끝났습니다!"));
        return;
    }
    QTextCursor c = redMaster->textCursor();
    if (c.selectedText() != u_FindText) {
        c = UF_FindInBody(doc, u_FindText, c.selectionEnd(), u_SearchTypes);
        if (c.isNull()) {
            UP_MsgInfo(AHND, QStringLiteral("내용 바꾸기"),
                       QLatin1Char('"') + u_FindText + QStringLiteral("\"을 찾지 못했습니다!"));
            return;
        }
    }
    UP_ReplaceSelection(c, u_ReplaceText);
    redMaster->setTextCursor(c);
    redMaster->ensureCursorVisible();
    updateState();
}

QString TfrmVudiZiva::UF_DateText(const QDateTime& ANow) {
    const QLocale ko(QLocale::Korean, QLocale::SouthKorea);
    const QTime t = ANow.time();
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return ko.toString(ANow.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           (t.hour() < 12 ? QStringLiteral("오전") : QStringLiteral("오후")) + QLatin1Char(' ') +
           QString::number(hour) + QStringLiteral("시 ") +
           QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) + QStringLiteral("분");
}

void TfrmVudiZiva::UP_InsertDate() {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    beginRowEdit();
    if (!redMaster->UF_BeginEdit()) return;
    redMaster->textCursor().insertText(UF_DateText(QDateTime::currentDateTime()));
    updateState();
}

} // namespace notes
