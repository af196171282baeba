/*
 * Search dialog that lists the days of a period whose schedule text or anniversary matches a
 * search text, shows the chosen day's texts with their line styles, and returns that day as r_Date
 * with r_OK. load fills u_Data with the period's schedules from pims_sch on every search, and with
 * anniversaries from pims_hday, which it keeps while qrDetail stays open. UF_FindDays and
 * UF_FoundDayTexts then do the matching and pick the texts. The window size is read from the
 * user's ini file on the first show and written back in FormClose.
 */
#include "schedule/SchFindDlg.h"

#include "calendar/QelCalendarRules.h"
#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 505, kHeight = 321;
const QString kSection = QStringLiteral("TdlgSchFind");

QPushButton* button(QWidget* AParent, const QString& AText) {
    auto* b = new QPushButton(AText, AParent);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TdlgSchFind::TdlgSchFind(QWidget* AParent, TdmMain* ADM)
    : TdlgPopup(AParent), dm_(ADM ? ADM : dmMain) {
    setWindowTitle(QStringLiteral("일정/기념일 찾기"));
    // Read once per dialog, then passed to UF_LineStyle for every line shown.
    u_UseFontStyle = TIniFile(UF_UserIniPath())
                         .ReadBool(QStringLiteral("Setup"), QStringLiteral("UseFontStyle"), true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setSizeGripEnabled(true);
    setMinimumSize(400, 220);
    resize(kWidth, kHeight);
    dteFrom = UF_NewDateEdit(this, 16, 16);
    auto* tilde = new QLabel(QStringLiteral("~"), this);
    tilde->setAlignment(Qt::AlignCenter);
    tilde->setGeometry(105, 16, 11, 21);
    dteTo = UF_NewDateEdit(this, 116, 16);
    edFind = new QLineEdit(this);
    edFind->setProperty("keepKeys", true); // Enter searches
    btnView = button(this, QStringLiteral("조회(&V)"));
    lxDate = new QListWidget(this);
    lxDate->setUniformItemSizes(true);
    lxDate->setStyleSheet(QStringLiteral("QListWidget::item { height: 15px; }"));
    gxSchedule = new QGroupBox(this);
    auto* gl = new QVBoxLayout(gxSchedule);
    gl->setContentsMargins(2, 2, 2, 2);
    memCont = new QPlainTextEdit(gxSchedule);
    memCont->setReadOnly(true);
    memCont->setFrameShape(QFrame::NoFrame);
    memCont->setLineWrapMode(QPlainTextEdit::NoWrap);
    memCont->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCont->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCont->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
    gl->addWidget(memCont);
    ckxCase = new QCheckBox(QStringLiteral("대/소문자구분"), this);
    btnOK = button(this, QStringLiteral("확인(&O)"));
    btnCancel = button(this, QStringLiteral("취소(&X)"));

    qrMaster = new TQuery(&dm_->dbMain, this);
    qrMaster->ReadOnly = true;
    qrMaster->SQL =
        QStringList{QStringLiteral("SELECT sch_date, cont, bg_color FROM pims_sch WHERE "
                                   "sch_date BETWEEN :f_date AND :t_date ORDER BY "
                                   "sch_date")};
    qrDetail = new TQuery(&dm_->dbMain, this);
    qrDetail->ReadOnly = true;
    qrDetail->SQL = QStringList{
        QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn FROM pims_hday ORDER BY gbn, md")};

    connect(btnView, &QPushButton::clicked, this, &TdlgSchFind::btnViewClick);
    connect(edFind, &QLineEdit::returnPressed, this, &TdlgSchFind::btnViewClick);
    connect(btnOK, &QPushButton::clicked, this, &TdlgSchFind::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // u_Muted stops the list rebuild in btnViewClick from reloading the text on every row change.
    connect(lxDate, &QListWidget::currentRowChanged, this, [this] {
        if (!u_Muted) lxDateClick();
    });
    // Activating a row accepts it, just like the OK button.
    connect(lxDate, &QListWidget::activated, this, &TdlgSchFind::btnOKClick);
}

void TdlgSchFind::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Shown) return;
    // Only the first show restores the saved size and sets the period, so showing the dialog again
    // keeps the last search.
    u_Shown = true;
    TIniFile ini(UF_UserIniPath());
    resize(ini.ReadInteger(kSection, QStringLiteral("Width"), kWidth),
           ini.ReadInteger(kSection, QStringLiteral("Height"), kHeight));
    const QDate today = UF_Today();
    dteTo->setDate(today);
    // Covers twelve months ending today: if today is the 15th, the start is the 16th of the same
    // month a year earlier.
    dteFrom->setDate(today.addMonths(-12).addDays(1));
    edFind->setFocus();
}

void TdlgSchFind::resizeEvent(QResizeEvent* AEvent) {
    TdlgPopup::resizeEvent(AEvent);
    // Every widget is placed by hand. dx and dy are the growth beyond 505 × 321, so widening to
    // 605 gives dx = 100, a 289 px search box and the view button at 508.
    const int dx = width() - kWidth, dy = height() - kHeight;
    edFind->setGeometry(212, 16, 189 + dx, 21);
    btnView->setGeometry(408 + dx, 13, 81, 27);
    lxDate->setGeometry(16, 48, 89, 221 + dy);
    gxSchedule->setGeometry(112, 48, 377 + dx, 221 + dy);
    ckxCase->setGeometry(16, 283 + dy, 150, 21);
    btnOK->setGeometry(324 + dx, 280 + dy, 81, 27);
    btnCancel->setGeometry(408 + dx, 280 + dy, 81, 27);
}

void TdlgSchFind::FormClose() {
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    ini.WriteInteger(kSection, QStringLiteral("Width"), width());
    ini.EndUpdate();
    // Closing qrDetail makes the next load read pims_hday again.
    qrMaster->Close();
    qrDetail->Close();
}

bool TdlgSchFind::load() {
    try {
        // Anniversaries are read only while qrDetail is closed, so repeated searches reuse them.
        if (!qrDetail->Active()) {
            qrDetail->Open();
            u_Data.Solar.clear();
            u_Data.Lunar.clear();
            const int fGbn = qrDetail->FieldIndex(QStringLiteral("gbn"));
            const int fMd = qrDetail->FieldIndex(QStringLiteral("md"));
            const int fCont = qrDetail->FieldIndex(QStringLiteral("cont"));
            const int fLeap = qrDetail->FieldIndex(QStringLiteral("cont_leap"));
            for (int i = 0; i < qrDetail->RecordCount(); ++i) {
                const QString md = qrDetail->RowValue(i, fMd).toString().trimmed();
                const QString cont = qrDetail->RowValue(i, fCont).toString();
                // Rows with gbn "+" go to the solar map under their trimmed md; any other value
                // goes to the lunar map along with its cont_leap text. A repeated md keeps the
                // last row read.
                if (qrDetail->RowValue(i, fGbn).toString() == QLatin1String("+"))
                    u_Data.Solar.insert(md, cont);
                else
                    u_Data.Lunar.insert(md, {cont, qrDetail->RowValue(i, fLeap).toString()});
            }
        }
        qrMaster->Close();
        qrMaster->SetParam(QStringLiteral("f_date"), dteFrom->date());
        qrMaster->SetParam(QStringLiteral("t_date"), dteTo->date());
        qrMaster->Open();
        // Schedules are reloaded on every search, for the period currently in the date edits.
        u_Data.Sch.clear();
        const int fDate = qrMaster->FieldIndex(QStringLiteral("sch_date"));
        const int fCont = qrMaster->FieldIndex(QStringLiteral("cont"));
        for (int i = 0; i < qrMaster->RecordCount(); ++i)
            u_Data.Sch.insert(qrMaster->RowValue(i, fDate).toDate(),
                              qrMaster->RowValue(i, fCont).toString());
        return true;
    } catch (const std::exception& e) {
        // Both queries are closed on failure, so the next search starts from the database again.
        qrMaster->Close();
        qrDetail->Close();
        UP_ShowDbError(this, e);
        return false;
    }
}

void TdlgSchFind::btnViewClick() {
    // The text is not trimmed, so a lone space is a valid search.
    if (edFind->text().isEmpty()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("검색할 일정/기념일을 입력하세요!"));
        return;
    }
    if (dteTo->date() < dteFrom->date()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("날짜 선택이 잘못되었습니다!"));
        return;
    }
    UP_ShowWait(C_WaitText);
    lxDate->setUpdatesEnabled(false);
    u_Muted = true;
    // The list is cleared before loading, so a failed load leaves it empty.
    lxDate->clear();
    memCont->clear();
    const bool loaded = load();
    if (loaded) {
        const bool matchCase = ckxCase->isChecked();
        u_FindText = UF_SchFindText(edFind->text(), matchCase);
        const QList<QDate> days =
            UF_FindDays(u_Data, u_Lunar, dteFrom->date(), dteTo->date(), u_FindText, matchCase);
        QStringList items;
        items.reserve(days.size());
        for (const QDate& d : days)
            items << d.toString(QStringLiteral("yyyy-MM-dd"));
        // All dates go in with one call, in UF_FindDays' order and as yyyy-MM-dd, the form that
        // lxDateClick and btnOKClick parse back.
        lxDate->addItems(items);
    }
    UP_HideWait();
    lxDate->setUpdatesEnabled(true);
    u_Muted = false;
    if (!loaded) return;
    lxDate->setFocus();
    // Selecting the first row now, with the list unmuted, shows its texts through lxDateClick.
    if (lxDate->count() > 0) lxDate->setCurrentRow(0);
}

void TdlgSchFind::lxDateClick() {
    memCont->clear();
    QListWidgetItem* item = lxDate->currentItem();
    if (!item) return;
    const QDate d = QDate::fromString(item->text(), QStringLiteral("yyyy-MM-dd"));
    // style markers show as the calendar shows them
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QTextCursor c(memCont->document());
    bool first = true;
    for (const QString& text : UF_FoundDayTexts(u_Data, u_Lunar, d))
        for (QString line : text.split(breaks)) {
            // Each line gets its own block, inserted only between lines, so the view does not
            // start with an empty line.
            if (!first) c.insertBlock();
            first = false;
            // Each style flag maps one to one onto a property of that line's character format.
            const int style = UF_LineStyle(line, u_UseFontStyle, 0);
            QTextCharFormat f;
            f.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(style & fsItalic);
            f.setFontUnderline(style & fsUnderline);
            f.setFontStrikeOut(style & fsStrikeOut);
            c.insertText(line, f);
        }
    // Moves back to the top, so a long text shows its first lines.
    memCont->moveCursor(QTextCursor::Start);
}

void TdlgSchFind::btnOKClick() {
    QListWidgetItem* item = lxDate->currentItem();
    // A current row can exist without being selected, and such a row does not count.
    if (!item || !item->isSelected()) return;
    r_Date = QDate::fromString(item->text(), QStringLiteral("yyyy-MM-dd"));
    r_OK = true;
    accept();
}

bool TdlgSchFind::FormKeyDown(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    if (mods == Qt::ControlModifier || mods == Qt::AltModifier) {
        // Ctrl+V pastes while the search text has the focus
        if (AEvent->key() == Qt::Key_V && !(mods == Qt::ControlModifier && edFind->hasFocus())) {
            btnViewClick();
            return true;
        }
        // Ctrl+O or Alt+O accepts the current day.
        if (AEvent->key() == Qt::Key_O) {
            btnOKClick();
            return true;
        }
    }
    return TdlgPopup::FormKeyDown(AEvent);
}
