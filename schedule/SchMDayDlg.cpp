/*
 * Edits one month of anniversary rows at a time as a scrolling grid of cards, one card per row of
 * qrMaster. UM_View saves any pending edits, reopens qrMaster for the chosen month and gbn, then
 * rebuilds and lays out the cards; each card's controls write straight into their own row through
 * edit(). Saving goes through the data module's cached save, which UM_View, the save button, the
 * save key and leaving all share. u_Muted stops the month box's signal from reloading while the
 * code itself moves the index.
 */
#include "schedule/SchMDayDlg.h"

#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Cards are at least this wide; layoutCards divides the usable width by this plus kIndent to get
// the column count.
constexpr int kCardWidth = 242;
constexpr int kIndent = 6;

QPushButton* newButton(QWidget* AParent, const QString& AText, const QRect& AGeom) {
    auto* b = new QPushButton(AText, AParent);
    b->setGeometry(AGeom);
    b->setAutoDefault(false); // Enter moves between controls, never presses
    return b;
}

// Without wrapping, long lines scroll sideways; Tab moves the focus on instead of typing a tab.
QPlainTextEdit* newMemo(QWidget* AParent) {
    auto* m = new QPlainTextEdit(AParent);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m->setTabChangesFocus(true);
    m->setFont(UF_Font(G_FontName, G_FontSize));
    return m;
}

} // namespace

// The text is trimmed before it is read as a number, so "0105 " also gives 1월 5일; a non-numeric
// value reads as 0 and gives "0월 0일".
QString UF_MDayName(const QVariant& AMd) {
    if (AMd.isNull()) return QString();
    const int v = AMd.toString().trimmed().toInt();
    return QStringLiteral("%1월 %2일").arg(v / 100).arg(v % 100);
}

// The result is a LIKE pattern: the two-digit month followed by a wildcard, so index 11 gives
// "12%" and matches every md that starts with 12.
QString UF_MDayMonthParam(int AMonthIndex) {
    return QStringLiteral("%1%").arg(AMonthIndex + 1, 2, 10, QChar(u'0'));
}

// buildCards hides the two labels and the leap memo on solar rows; column 1 stretches so the memos
// take the spare width.
TMDayCard::TMDayCard(QWidget* AParent) : QFrame(AParent) {
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    setMinimumWidth(kCardWidth);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kIndent, kIndent, kIndent, kIndent);
    grid->setSpacing(4);
    lbMd = new QLabel(this);
    lbMd->setFixedWidth(160);
    lbMd->setStyleSheet(QStringLiteral("QLabel { color: #808080; }"));
    ckxOff = new QCheckBox(QStringLiteral("공휴일"), this);
    lbCont = new QLabel(QStringLiteral("평달"), this);
    memCont = newMemo(this);
    lbLeap = new QLabel(QStringLiteral("윤달"), this);
    memLeap = newMemo(this);
    grid->addWidget(lbMd, 0, 0, 1, 2);
    grid->addWidget(ckxOff, 0, 2);
    grid->addWidget(lbCont, 1, 0, Qt::AlignTop);
    grid->addWidget(memCont, 1, 1, 1, 2);
    grid->addWidget(lbLeap, 2, 0, Qt::AlignTop);
    grid->addWidget(memLeap, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
}

TdlgSchMDay::TdlgSchMDay(QWidget* AParent, TdmMain* ADM)
    : TdlgPopup(AParent), dm_(ADM ? ADM : dmMain) {
    setWindowTitle(QStringLiteral("기념일 관리"));
    setFixedSize(790, 457);
    setModal(true);
    cbxMonth = new QComboBox(this);
    for (int m = 1; m <= 12; ++m)
        cbxMonth->addItem(QString::number(m) + QStringLiteral("월"));
    cbxMonth->setMaxVisibleItems(12);
    cbxMonth->setGeometry(8, 8, 53, 21);
    // Filtering the month list's popup window lets eventFilter refresh Tag when the list opens or
    // closes.
    cbxMonth->view()->window()->installEventFilter(this);
    btnPreMonth = newButton(this, QStringLiteral("◀"), QRect(64, 8, 21, 21));
    btnNextMonth = newButton(this, QStringLiteral("▶"), QRect(85, 8, 21, 21));
    btnSave = newButton(this, QStringLiteral("저장(&S)"), QRect(624, 5, 77, 27));
    btnClose = newButton(this, QStringLiteral("닫기(&X)"), QRect(704, 5, 77, 27));

    cxgMaster = new QScrollArea(this);
    cxgMaster->setGeometry(8, 36, 773, 413);
    cxgMaster->setWidgetResizable(true);
    cxgMaster->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxgMaster->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxgMaster->setFocusPolicy(Qt::StrongFocus);
    auto* sheet = new QWidget;
    u_Layout = new QGridLayout(sheet);
    u_Layout->setContentsMargins(kIndent, kIndent, kIndent, kIndent);
    u_Layout->setSpacing(kIndent);
    u_Layout->setAlignment(Qt::AlignTop);
    lbEmpty = new QLabel(QStringLiteral("<표시할 자료가 없습니다!>"), sheet);
    lbEmpty->setAlignment(Qt::AlignCenter);
    u_Layout->addWidget(lbEmpty, 0, 0);
    cxgMaster->setWidget(sheet);

    // The query holds the month's rows; edits stay in its cache until UF_SaveCached writes them
    // through UpdateSQL, which finds each row by its old gbn and md.
    qrMaster = new TQuery(&dm_->dbMain, this);
    qrMaster->SQL = QStringList{
        QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn FROM pims_hday WHERE gbn = :gbn "
                       "AND md LIKE :md ORDER BY gbn, md")};
    qrMaster->UpdateSQL =
        QStringList{QStringLiteral("UPDATE pims_hday"), QStringLiteral("SET"),
                    QStringLiteral("cont = :cont, cont_leap = :cont_leap, "
                                   "off_yn = :off_yn"),
                    QStringLiteral("WHERE"), QStringLiteral("gbn = :Old_gbn AND md = :Old_md")};
    qrMaster->RefreshSQL = QStringList{
        QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn FROM pims_hday WHERE gbn = :gbn "
                       "AND md = :md")};
    // every month and day exists beforehand; the list only changes texts
    qrMaster->BeforeInsert = [](TQuery&) { return false; };

    // Code that sets the index itself turns u_Muted on first, so the change does not start a
    // second load.
    connect(cbxMonth, &QComboBox::currentIndexChanged, this, [this] {
        if (!u_Muted) UM_View();
    });
    connect(btnPreMonth, &QPushButton::clicked, this, [this] { btnMonthClick(-1); });
    connect(btnNextMonth, &QPushButton::clicked, this, [this] { btnMonthClick(+1); });
    connect(btnSave, &QPushButton::clicked, this, &TdlgSchMDay::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Held so the destructor can drop exactly this connection.
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this] { updateTag(); });
}

// children lose the focus while they are destroyed, after the grid is gone
TdlgSchMDay::~TdlgSchMDay() {
    disconnect(u_FocusConn);
}

void TdlgSchMDay::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Shown) return;
    u_Shown = true;
    // d_Gbn must be set before the first show: it fixes the memo height, the dialog size and the
    // title once.
    if (d_Gbn == QLatin1String("+")) {
        u_MemoLines = 6;
        setFixedSize(width(), height() + 8);
        cxgMaster->resize(cxgMaster->width(), cxgMaster->height() + 8);
        setWindowTitle(QStringLiteral("양력 기념일 관리"));
    } else {
        setWindowTitle(QStringLiteral("음력 기념일 관리"));
    }
    UM_View();
}

bool TdlgSchMDay::UM_View() {
    // another month replaces the cards: keep what was typed into these
    if (!UP_SaveData(false)) {
        // Puts the box back to the month still shown, muted so that this does not call UM_View
        // again.
        u_Muted = true;
        cbxMonth->setCurrentIndex(u_Month);
        u_Muted = false;
        return false;
    }
    const int month = cbxMonth->currentIndex();
    cxgMaster->setUpdatesEnabled(false);
    // A failed open leaves qrMaster closed, so buildCards finds no rows and the empty label shows.
    try {
        qrMaster->Close();
        qrMaster->SetParam(QStringLiteral("gbn"), d_Gbn);
        qrMaster->SetParam(QStringLiteral("md"), UF_MDayMonthParam(month));
        qrMaster->Open();
    } catch (const std::exception& e) {
        qrMaster->Close();
        UP_ShowSaveError(this, G_AppTitle, e);
    }
    u_Month = month;
    buildCards();
    cxgMaster->setUpdatesEnabled(true);
    focusGrid();
    return true;
}

void TdlgSchMDay::buildCards() {
    // Deleting the old cards also drops their connections, so no earlier row index reaches edit().
    qDeleteAll(u_Cards);
    u_Cards.clear();
    const bool lunar = d_Gbn != QLatin1String("+");
    const int rows = qrMaster->Active() ? qrMaster->RecordCount() : 0;
    const int fmd = qrMaster->FieldIndex(QStringLiteral("md"));
    const int fCont = qrMaster->FieldIndex(QStringLiteral("cont"));
    const int fLeap = qrMaster->FieldIndex(QStringLiteral("cont_leap"));
    const int fOff = qrMaster->FieldIndex(QStringLiteral("off_yn"));
    QWidget* sheet = cxgMaster->widget();
    // Texts are set before the signals are connected, so filling a card does not count as an edit.
    for (int i = 0; i < rows; ++i) {
        auto* card = new TMDayCard(sheet);
        card->lbMd->setText(UF_MDayName(qrMaster->RowValue(i, fmd)));
        card->ckxOff->setChecked(qrMaster->RowValue(i, fOff).toString() == QLatin1String("1"));
        card->memCont->setPlainText(UF_EditorText(qrMaster->RowValue(i, fCont).toString()));
        card->memLeap->setPlainText(UF_EditorText(qrMaster->RowValue(i, fLeap).toString()));
        // Memo heights follow the font's line spacing: with u_MemoLines at 4 and a spacing of 15,
        // memCont is 4 × 15 + 14 = 74 pixels high.
        const int lineH = card->memCont->fontMetrics().lineSpacing();
        card->memCont->setFixedHeight(u_MemoLines * lineH + 14);
        card->memLeap->setFixedHeight(4 * lineH + 14);
        card->lbCont->setVisible(lunar);
        card->lbLeap->setVisible(lunar);
        card->memLeap->setVisible(lunar);
        // The captured i is both the card's index in u_Cards and the row of qrMaster it writes to.
        connect(card->ckxOff, &QCheckBox::toggled, this, [this, i](bool AOn) {
            edit(i, QStringLiteral("off_yn"), AOn ? QStringLiteral("1") : QStringLiteral("0"));
        });
        connect(card->memCont, &QPlainTextEdit::textChanged, this, [this, i, card] {
            edit(i, QStringLiteral("cont"), UF_StoredText(card->memCont->toPlainText()));
        });
        connect(card->memLeap, &QPlainTextEdit::textChanged, this, [this, i, card] {
            edit(i, QStringLiteral("cont_leap"), UF_StoredText(card->memLeap->toPlainText()));
        });
        u_Cards << card;
    }
    layoutCards();
}

void TdlgSchMDay::layoutCards() {
    // The usable width is the scroll area's width minus its frame on both sides, the always-on
    // vertical scrollbar and one margin; if that comes to 750, cols = 750 / 248 = 3, and at least
    // one column is kept.
    const int width = cxgMaster->width() - 2 * cxgMaster->frameWidth() -
                      cxgMaster->verticalScrollBar()->sizeHint().width() - kIndent;
    const int cols = qMax(1, width / (kCardWidth + kIndent));
    lbEmpty->setVisible(u_Cards.isEmpty());
    for (int i = 0; i < u_Cards.size(); ++i) {
        // Cards fill row by row: with 3 columns, card 4 goes to row 1, column 1.
        u_Layout->addWidget(u_Cards[i], i / cols, i % cols);
        u_Cards[i]->show();
    }
    for (int c = 0; c < cols; ++c)
        u_Layout->setColumnStretch(c, 1);
    // Every rebuilt month starts scrolled to the top.
    cxgMaster->verticalScrollBar()->setValue(0);
}

// The card's row is made current before the field is set, so the value lands on that row and not
// on the one last touched.
void TdlgSchMDay::edit(int ARow, const QString& AField, const QVariant& AValue) {
    if (!qrMaster->Active()) return; // closing
    try {
        if (qrMaster->RecNo() != ARow) qrMaster->MoveTo(ARow);
        qrMaster->FieldByName(AField).SetValue(AValue);
        // the day-off box takes effect at once; texts are posted when another card or the save
        // takes over
        if (AField == QLatin1String("off_yn")) qrMaster->Post();
    } catch (const std::exception& e) {
        // A failed write is reported and the dialog stays as it is.
        UP_ShowSaveError(this, G_AppTitle, e);
    }
}

// Focus that is already inside the cards is left alone. Otherwise the current row's card gets it
// (row 0 when no record is current), or the scroll area itself when there are no cards.
void TdlgSchMDay::focusGrid() {
    QWidget* f = QApplication::focusWidget();
    if (f && cxgMaster->isAncestorOf(f)) return;
    const int row = qMax(0, qrMaster->RecNo());
    if (row < u_Cards.size())
        u_Cards[row]->memCont->setFocus();
    else
        cxgMaster->setFocus();
}

void TdlgSchMDay::updateTag() {
    QWidget* f = QApplication::focusWidget();
    // Tag is on while the focus is in the card area or the month list is dropped down;
    // focusChanged and the list's Show and Hide events call this to keep it current.
    Tag = (f && (f == cxgMaster || cxgMaster->isAncestorOf(f))) || cbxMonth->view()->isVisible();
}

bool TdlgSchMDay::eventFilter(QObject* AObj, QEvent* AEvent) {
    if (AObj == cbxMonth->view()->window() &&
        (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Hide))
        updateTag();
    return TdlgPopup::eventFilter(AObj, AEvent);
}

void TdlgSchMDay::btnMonthClick(int ADelta) {
    // The index is changed muted and UM_View is then called once, so a failed save can put the
    // month back.
    focusGrid();
    // December does not wrap round to January
    u_Muted = true;
    // qBound keeps the index between 0 and 11, so ◀ on January stays on January.
    cbxMonth->setCurrentIndex(qBound(0, cbxMonth->currentIndex() + ADelta, 11));
    u_Muted = false;
    UM_View();
}

void TdlgSchMDay::btnSaveClick() {
    focusGrid();
    UP_SaveData(true);
}

// A closed query or nothing pending counts as success. A failed save returns false, so UM_View and
// leaving keep the month; r_OK records that something was saved.
bool TdlgSchMDay::UP_SaveData(bool AShowMsg) {
    if (!qrMaster->Active()) return true;
    const TdmMain::TSaveResult saved = dm_->UF_SaveCached(this, {qrMaster});
    if (saved != TdmMain::TSaveResult::Saved) return saved == TdmMain::TSaveResult::Nothing;
    r_OK = true;
    if (AShowMsg) UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

// The lambda passed to UF_EditKeys is the save-with-message action.
bool TdlgSchMDay::FormKeyDown(QKeyEvent* AEvent) {
    if (UF_EditKeys(AEvent, {}, {}, [this] { btnSaveClick(); })) return true;
    return TdlgPopup::FormKeyDown(AEvent);
}

// With the query closed there is nothing pending, so leaving goes ahead; otherwise a failed silent
// save returns false.
bool TdlgSchMDay::UF_SaveOnLeave() {
    return !qrMaster->Active() || UP_SaveData(false);
}

// Once qrMaster is closed, edit() returns early for any textChanged signals that arrive while the
// cards are torn down.
void TdlgSchMDay::FormClose() {
    qrMaster->Close();
}
