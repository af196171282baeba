/*
 * Shows one day's schedule beside that day's solar and lunar anniversary texts and writes back
 * whichever of the three memos changed. Each memo carries a "tag" property: textChanged and a
 * background change set it to 1, while UM_View and a successful save reset it to 0, so UP_SaveData
 * touches only the tables of edited memos. UM_View saves the shown day's pending edits through
 * UF_LeaveStep before it loads the next day. After a save, OnRefresh passes the texts and colour
 * back to the caller, and the window size is kept in the user's ini file.
 */
#include "schedule/ScheduleDlg.h"

#include "core/ColorDlg.h"
#include "core/LeaveStep.h"
#include "core/MainDM.h"
#include "core/db/Transaction.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// The default background: a schedule with empty text and this colour is stored as no row at all.
const int kWhite = 16777215;

QPlainTextEdit* memo(QGroupBox* box) {
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    auto* m = new QPlainTextEdit(box);
    m->setFrameShape(QFrame::NoFrame);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 0 means unchanged; the textChanged handler connected in the constructor sets it to 1.
    m->setProperty("tag", 0);
    l->addWidget(m);
    return m;
}

int tagOf(QPlainTextEdit* m) {
    return m->property("tag").toInt();
}
} // namespace

TdlgSchedule::TdlgSchedule(QWidget* AParent, TdmMain* ADM)
    : TdlgPopup(AParent), dm_(ADM ? ADM : dmMain) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setSizeGripEnabled(true);
    resize(615, 267);
    setMinimumSize(400, 200);
    gxSch = new QGroupBox(QStringLiteral(" 일별 일정 "), this);
    gxSolar = new QGroupBox(QStringLiteral(" 양력 기념일 "), this);
    gxLunar = new QGroupBox(QStringLiteral(" 음력 기념일 "), this);
    memSch = memo(gxSch);
    memSolar = memo(gxSolar);
    memLunar = memo(gxLunar);
    for (QPlainTextEdit* m : {memSch, memSolar, memLunar})
        connect(m, &QPlainTextEdit::textChanged, this, [m] { m->setProperty("tag", 1); });
    SetSchColor(UF_IntToColor(kWhite));
    buildMenu();
    Tag = 1; // the memos keep Enter and the arrow keys
}

// Every action works on memSch only; the solar and lunar memos keep their default menus.
void TdlgSchedule::buildMenu() {
    pmMain = new QMenu(this);
    QAction* undo =
        pmMain->addAction(QStringLiteral("실행 취소(&U)"), memSch, &QPlainTextEdit::undo);
    pmMain->addSeparator();
    QAction* cut = pmMain->addAction(QStringLiteral("잘라내기(&T)"), memSch, &QPlainTextEdit::cut);
    QAction* copy = pmMain->addAction(QStringLiteral("복사(&C)"), memSch, &QPlainTextEdit::copy);
    QAction* paste =
        pmMain->addAction(QStringLiteral("붙여넣기(&P)"), memSch, &QPlainTextEdit::paste);
    QAction* del = pmMain->addAction(QStringLiteral("삭제(&D)"), this,
                                     [this] { memSch->textCursor().removeSelectedText(); });
    pmMain->addSeparator();
    pmMain->addAction(QStringLiteral("모두 선택(&A)"), memSch, &QPlainTextEdit::selectAll);
    pmMain->addAction(QStringLiteral("바탕색 변경(&B)"), this, &TdlgSchedule::itmChgBGClick);
    memSch->setContextMenuPolicy(Qt::CustomContextMenu);
    // The enabled states are worked out each time the menu opens, from the selection, the undo
    // history and the clipboard.
    connect(memSch, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        const bool sel = memSch->textCursor().hasSelection();
        undo->setEnabled(memSch->document()->isUndoAvailable());
        cut->setEnabled(sel);
        copy->setEnabled(sel);
        del->setEnabled(sel);
        paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
        pmMain->exec(memSch->mapToGlobal(p));
    });
}

void TdlgSchedule::SetMemoFont(const QFont& AFont) {
    for (QPlainTextEdit* m : {memSch, memSolar, memLunar})
        m->setFont(AFont);
}

void TdlgSchedule::SetSchColor(const QColor& AColor) {
    // An invalid colour falls back to kWhite.
    u_Color = AColor.isValid() ? AColor : UF_IntToColor(kWhite);
    memSch->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; }").arg(u_Color.name()));
}

// The lunar number packs the date as decimal digits: the last two are the day, the two before them
// the month, and the rest the year. It is negative for a leap month, and 0 leaves the lunar part
// out.
QString TdlgSchedule::UF_Caption(const QDate& ADate, int ALunarDate) {
    QString c =
        QStringLiteral("%1년 %2월 %3일").arg(ADate.year()).arg(ADate.month()).arg(ADate.day());
    if (ALunarDate != 0) {
        c += QStringLiteral(" (음력: ");
        if (ALunarDate < 0) c += QStringLiteral("윤 ");
        const int n = std::abs(ALunarDate);
        c += QStringLiteral("%1년 %2월 %3일)").arg(n / 10000).arg(n / 100 % 100).arg(n % 100);
    }
    return c;
}

bool TdlgSchedule::UM_View(const QDate& ADate, int ALunarDate, const QString& ASchedule,
                           const QString& ASolar, const QString& ALunar, const QColor& AColor) {
    // The shown day's pending edits are saved first; if that fails, the day stays and false is
    // returned.
    if (!UF_LeaveStep(
            this, [this] { return UP_SaveData(false); }, TLeaveMode::Stay))
        return false;
    u_Date = ADate;
    u_Lunar = ALunarDate;
    setWindowTitle(UF_Caption(ADate, ALunarDate));
    memSch->setPlainText(UF_EditorText(ASchedule));
    SetSchColor(AColor);
    memSolar->setPlainText(UF_EditorText(ASolar));
    memLunar->setPlainText(UF_EditorText(ALunar));
    // The tags are reset after the texts are set, because setPlainText fires textChanged and would
    // mark every memo as edited.
    for (QPlainTextEdit* m : {memSch, memSolar, memLunar})
        m->setProperty("tag", 0);
    return true;
}

bool TdlgSchedule::UP_SaveData(bool AShowMsg) {
    // With no day loaded yet, or no data module, there is nothing to write.
    if (!u_Date.isValid() || !dm_) return true;
    const bool modified = tagOf(memSch) || tagOf(memSolar) || tagOf(memLunar);
    if (!modified) return true;
    TDatabase& db = dm_->dbMain;
    try {
        // Commit is reached only when every write and the timestamp update have succeeded.
        TTransaction tx(db);
        TQuery q(&db);
        if (tagOf(memSch)) {
            // The schedule is replaced: its row is deleted, and a new one is inserted only when
            // there is text or a background other than the default, so an emptied memo on the
            // default background leaves no row.
            q.SQL = {QStringLiteral("DELETE FROM pims_sch WHERE sch_date = :sch_date")};
            q.SetParam(QStringLiteral("sch_date"), u_Date);
            q.ExecSQL();
            if (!memSch->toPlainText().isEmpty() || UF_ColorToInt(u_Color) != kWhite) {
                q.SQL = {QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) VALUES "
                                        "( :sch_date, :cont, :bg_color )")};
                q.SetParam(QStringLiteral("cont"), UF_StoredText(memSch->toPlainText()));
                q.SetParam(QStringLiteral("bg_color"), UF_ColorToInt(u_Color));
                q.ExecSQL();
            }
            memSch->setProperty("tag", 0);
        }
        if (tagOf(memSolar)) {
            // Solar anniversaries are found by gbn "+" and the MMdd of u_Date.
            q.SQL = {
                QStringLiteral("UPDATE pims_hday SET cont = :cont WHERE gbn = :gbn AND md = :md")};
            q.SetParam(QStringLiteral("cont"), UF_StoredText(memSolar->toPlainText()));
            q.SetParam(QStringLiteral("gbn"), QStringLiteral("+"));
            q.SetParam(QStringLiteral("md"), u_Date.toString(QStringLiteral("MMdd")));
            q.ExecSQL();
            memSolar->setProperty("tag", 0);
        }
        if (tagOf(memLunar)) {
            // No lunar date gives "0000", which matches no row.
            const QString md = QString::number(std::abs(u_Lunar % 10000)).rightJustified(4, u'0');
            // A positive lunar number writes cont, otherwise cont_leap, matching the leap sign
            // that UF_Caption shows.
            q.SQL = {
                u_Lunar > 0
                    ? QStringLiteral(
                          "UPDATE pims_hday SET cont = :cont WHERE gbn = :gbn AND md = :md")
                    : QStringLiteral(
                          "UPDATE pims_hday SET cont_leap = :cont WHERE gbn = :gbn AND md = :md")};
            q.SetParam(QStringLiteral("cont"), UF_StoredText(memLunar->toPlainText()));
            q.SetParam(QStringLiteral("gbn"), QStringLiteral("-"));
            q.SetParam(QStringLiteral("md"), md);
            q.ExecSQL();
            memLunar->setProperty("tag", 0);
        }
        // This runs inside the transaction, before Commit.
        dm_->UP_UpdateDateTime(this);
        tx.Commit();
    } catch (const std::exception& e) {
        UP_ShowDbError(this, e);
        // nothing reached the file: keep every text marked for the next try
        for (QPlainTextEdit* m : {memSch, memSolar, memLunar})
            m->setProperty("tag", 1);
        return false;
    }
    // OnRefresh gets the memos' editor texts, not their stored form.
    if (OnRefresh)
        OnRefresh(u_Date, memSch->toPlainText(), memSolar->toPlainText(), memLunar->toPlainText(),
                  u_Color);
    if (AShowMsg) UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    // The dialog comes back to the front and becomes active after the save, including after the
    // message box.
    raise();
    activateWindow();
    return true;
}

void TdlgSchedule::itmChgBGClick() {
    TdlgGetColor dlg(this);
    UF_ExecModal(&dlg);
    if (!dlg.r_OK) return;
    SetSchColor(UF_IntToColor(dlg.r_Color));
    // Marking memSch lets a colour change alone rewrite the schedule row on the next save; a
    // cancelled picker returns above and changes nothing.
    memSch->setProperty("tag", 1);
}

void TdlgSchedule::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Tag is set on every show; the saved size is read only on the first, with 615 × 267 as the
    // default.
    Tag = 1;
    if (u_Shown) return;
    u_Shown = true;
    TIniFile ini(UF_UserIniPath());
    resize(ini.ReadInteger(QStringLiteral("TdlgSchedule"), QStringLiteral("Width"), 615),
           ini.ReadInteger(QStringLiteral("TdlgSchedule"), QStringLiteral("Height"), 267));
}

// Leaving saves silently and is refused when the save fails.
bool TdlgSchedule::UF_SaveOnLeave() {
    return UP_SaveData(false);
}

void TdlgSchedule::FormClose() {
    // Written on every close and read back on the next first show.
    TIniFile ini(UF_UserIniPath());
    ini.WriteInteger(QStringLiteral("TdlgSchedule"), QStringLiteral("Height"), height());
    ini.WriteInteger(QStringLiteral("TdlgSchedule"), QStringLiteral("Width"), width());
}

void TdlgSchedule::resizeEvent(QResizeEvent* AEvent) {
    TdlgPopup::resizeEvent(AEvent);
    const int w = width(), h = height();
    // The right column is a fixed 269 wide. With a height of 267, gxSch is 249 high and half =
    // (249 − 7) / 2 = 121, so gxLunar starts at 249 + 12 − 121 = 140 and ends at 261, level with
    // the bottom of gxSch.
    const int rightW = 269, gap = 6;
    gxSch->setGeometry(8, 12, std::max(50, w - 8 - rightW - gap - 3 - 8 + 3), h - 12 - 6);
    const int sh = gxSch->height();
    const int half = (sh - 7) / 2;
    const int rx = w - rightW - 6;
    gxSolar->setGeometry(rx, 12, rightW, half);
    gxLunar->setGeometry(rx, sh + 12 - half, rightW, half);
}

bool TdlgSchedule::FormKeyDown(QKeyEvent* AEvent) {
    // Ctrl+S saves with a message. Ctrl+A selects all in whichever memo has the focus, and the key
    // is consumed even when no memo has it.
    if (AEvent->modifiers() == Qt::ControlModifier && AEvent->key() == Qt::Key_S) {
        UP_SaveData(true);
        return true;
    }
    if (AEvent->modifiers() == Qt::ControlModifier && AEvent->key() == Qt::Key_A) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(focusWidget())) m->selectAll();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}
