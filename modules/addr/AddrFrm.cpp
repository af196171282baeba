/*
 * Builds the address book page around one cached query on the pims_addr table, and handles the
 * page's keys and focus. The constructor derives the select, insert, update, delete and refresh
 * statements from a single column list. It installs the hooks that fetch a key and fill defaults
 * for a new row, creates the binder, then builds the top bar, grid and detail panel before laying
 * them out. Query signals keep the count label and the photo current, and a focus watch on the
 * application reports through OnMainTag whether the grid or the remark holds the focus. The photo
 * box scales its picture to fit, and the drop-down reports when its list opens and closes.
 */
#include "modules/addr/AddrFrm.h"

#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "interop/InteropCmd.h"
#include "modules/addr/AddrBind.h"

#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Every statement is built from this list. The constructor splits it on ", ", so entries must be
// separated by exactly a comma and a space. seq is left out of the SET list but is the key in
// every WHERE.
const QString kColumns = QStringLiteral(
    "seq, nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, pos, duty, zip_comp, "
    "addr_comp, tel1, tel2, tel3, tel4, email, http, reg_date, remark");
} // namespace

TAddrPhotoBox::TAddrPhotoBox(QWidget* AParent) : QFrame(AParent) {
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
}

// A null image brings the caption back on the repaint.
void TAddrPhotoBox::SetPicture(const QImage& APicture) {
    pic_ = APicture;
    update();
}

// Keeps the aspect ratio and centres the picture. In a 160x200 box, an 800x500 picture gets scale
// min(0.2, 0.4) = 0.2, so it is drawn as 160x100 at (0, 50); a 400x500 picture fills the box
// exactly. With no picture the rect is empty.
QRect TAddrPhotoBox::PictureRect() const {
    if (pic_.isNull()) return {};
    const double scale = std::min(double(width()) / pic_.width(), double(height()) / pic_.height());
    const QSize s(qRound(pic_.width() * scale), qRound(pic_.height() * scale));
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

// The frame is drawn first, so the picture or the grey caption lies over it.
void TAddrPhotoBox::paintEvent(QPaintEvent* AEvent) {
    QFrame::paintEvent(AEvent);
    QPainter p(this);
    if (pic_.isNull()) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("사진비율 → 4 X 5"));
        return;
    }
    // Smooth scaling, since the picture is drawn resized to PictureRect.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PictureRect(), pic_);
}

void TAddrPhotoBox::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    QFrame::mouseDoubleClickEvent(AEvent);
    emit DoubleClicked();
}

// The list is marked open before it is reported, so hidePopup knows a close report is owed.
void TAddrCombo::showPopup() {
    u_Open = true;
    if (OnPopup) OnPopup(true);
    QComboBox::showPopup();
}

void TAddrCombo::hidePopup() {
    QComboBox::hidePopup();
    // Qt also calls this while the owner window is torn down, when the
    // callback's owner is already gone: report only a popup we reported open.
    if (!u_Open) return;
    // The flag is cleared first, so a repeated hide reports closing only once.
    u_Open = false;
    if (OnPopup) OnPopup(false);
}

// The query is created in the initializer list because the statements, hooks, binder and grid
// built below all use it.
TfrmAddr::TfrmAddr(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("주소록 / 전화번호부"), AParent),
      qrAddr(new TQuery(&ADM->dbMain, this)), dm_(ADM) {
    setObjectName(QStringLiteral("frmAddr"));
    resize(874, 572);
    // params gets a :name placeholder for each column, and sets gets a name = :name pair for all
    // but seq; for example, nm yields :nm and nm = :nm.
    QStringList params, sets;
    for (const QString& c : kColumns.split(QStringLiteral(", "))) {
        params << u':' + c;
        if (c != QLatin1String("seq")) sets << c + QStringLiteral(" = :") + c;
    }
    // Rows are sorted by name, and seq breaks ties between equal names.
    qrAddr->SQL = {QStringLiteral("SELECT ") + kColumns, QStringLiteral("FROM pims_addr"),
                   QStringLiteral("ORDER BY nm, seq")};
    qrAddr->InsertSQL = {
        QStringLiteral("INSERT INTO pims_addr ( ") + kColumns + QStringLiteral(" )"),
        QStringLiteral("VALUES ( ") + params.join(QStringLiteral(", ")) + QStringLiteral(" )")};
    // Update, delete and refresh find the row by Old_seq, the seq the row had as loaded, not by an
    // edited value.
    qrAddr->UpdateSQL = {QStringLiteral("UPDATE pims_addr SET ") + sets.join(QStringLiteral(", ")),
                         QStringLiteral("WHERE"), QStringLiteral("seq = :Old_seq")};
    qrAddr->DeleteSQL = {QStringLiteral("DELETE FROM pims_addr"), QStringLiteral("WHERE"),
                         QStringLiteral("seq = :Old_seq")};
    qrAddr->RefreshSQL = {QStringLiteral("SELECT ") + kColumns, QStringLiteral("FROM pims_addr"),
                          QStringLiteral("WHERE"), QStringLiteral("seq = :Old_seq")};
    // holding Down on the last row must not create contacts
    // the key is stored before the row exists: no key, no new row (the
    // counter has shown why)
    auto seq = std::make_shared<int>(0);
    // Both hooks share the same int, so the key fetched here is the one OnNewRecord later writes
    // into seq. Returning false refuses the insert.
    qrAddr->BeforeInsert = [this, seq](TQuery&) {
        if (u_IsDnKey) return false;
        *seq = dm_->UF_GetMax(this, 21, 1);
        return *seq > 0;
    };
    // Fills the defaults of a new row: the fetched key, the first sex and birth-type choices of
    // the detail combos, zero for the birth numbers, and today as the registration date.
    qrAddr->OnNewRecord = [seq](TQuery& Q) {
        Q.FieldByName(QStringLiteral("seq")).SetValue(*seq);
        Q.FieldByName(QStringLiteral("sex")).SetValue(QStringLiteral("남자"));
        for (const char* f : {"y", "m", "d"})
            Q.FieldByName(QLatin1String(f)).SetValue(0);
        Q.FieldByName(QStringLiteral("birth_type")).SetValue(QStringLiteral("양력"));
        Q.FieldByName(QStringLiteral("reg_date")).SetValue(UF_Today());
    };
    // The binder must exist before buildDetail, which binds every detail editor to it.
    bind_ = new TAddrBinder(qrAddr, this);

    // The focus watch and resizeEvent below rely on the grid and memo that these calls create.
    buildTop();
    buildGrid();
    buildDetail();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(pnTop);
    lay->addWidget(cxgAddr, 1);
    lay->addWidget(pnDetail);

    // Any reshaping of the query or change of a row refreshes the count label.
    connect(qrAddr, &TQuery::LayoutChanged, this, [this] { updateCount(); });
    connect(qrAddr, &TQuery::RowChanged, this, [this] { updateCount(); });
    // Photo loads on row moves are skipped while UP_Refresh reopens the query; UP_Refresh shows
    // the photo itself once it is done.
    connect(qrAddr, &TQuery::CurrentChanged, this, [this] {
        if (!u_Updating) UP_ShowPhoto();
    });
    // Only focus that lands on this page or inside it counts. When focus goes elsewhere, or to
    // nothing, the tag stays as it was until focus comes back.
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        if (!isAncestorOf(ANow) && ANow != this) return;
        const bool keys = ANow && (ANow == cxgAddr || cxgAddr->isAncestorOf(ANow) ||
                                   ANow == memRemark || memRemark->isAncestorOf(ANow));
        setMainTag(keys ? 1 : 0);
    });
    // By default the address goes to the desktop; callers may replace OnOpenUrl.
    OnOpenUrl = [](const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); };
    // No query has been opened yet, so the editors start in their state for no current row.
    bind_->UP_Load();
}

// Only changes are reported, so moves between focus targets that keep the same tag do not call
// OnMainTag again.
void TfrmAddr::setMainTag(int ATag) {
    if (u_MainTag == ATag) return;
    u_MainTag = ATag;
    if (OnMainTag) OnMainTag(ATag);
}

void TfrmAddr::buildTop() {
    pnTop = new QWidget(this);
    pnTop->setFixedHeight(35);
    cbxFind = new TAddrCombo(pnTop);
    cbxFind->addItems({QStringLiteral("전체 찾기"), QStringLiteral("성명 찾기"),
                       QStringLiteral("회사명 찾기"), QStringLiteral("전화번호 찾기"),
                       QStringLiteral("주소 찾기"), QStringLiteral("분류 찾기")});
    cbxFind->setGeometry(6, 6, 110, 23);
    edFind = new QLineEdit(pnTop);
    edFind->setGeometry(120, 6, 160, 23);
    lbCount = new QLabel(QStringLiteral(" 0 건 "), pnTop);
    lbCount->setGeometry(286, 6, 100, 23);
    // Only the standard buttons are created here; resizeEvent places them.
    const TPageButtons buttons = UF_PageButtons(pnTop, {75, 25}, 85);
    btnNew = buttons.New;
    btnDel = buttons.Del;
    btnSave = buttons.Save;
    btnMenu = buttons.Menu;

    pmMenu = new QMenu(this);
    itmExport = pmMenu->addAction(QStringLiteral("자료 변환"), this, &TfrmAddr::UP_Export);
    itmImport = pmMenu->addAction(QStringLiteral("주소록 가져오기"), this, &TfrmAddr::UP_Import);
    pmMenu->addSeparator();
    // The print entries pass the report kinds 0 to 5; UP_Print uses each kind to choose the report
    // and the menu caption.
    itmPrint0 = pmMenu->addAction(QStringLiteral("주소록 인쇄"), this, [this] { UP_Print(0); });
    itmPrint1 = pmMenu->addAction(QStringLiteral("주소록(집) 인쇄"), this, [this] { UP_Print(1); });
    itmPrint2 =
        pmMenu->addAction(QStringLiteral("주소록(회사) 인쇄"), this, [this] { UP_Print(2); });
    itmPrint3 = pmMenu->addAction(QStringLiteral("전화번호부 인쇄"), this, [this] { UP_Print(3); });
    pmMenu->addSeparator();
    itmLabel1 =
        pmMenu->addAction(QStringLiteral("DM용 라벨(집) 인쇄"), this, [this] { UP_Print(4); });
    itmLabel2 =
        pmMenu->addAction(QStringLiteral("DM용 라벨(회사) 인쇄"), this, [this] { UP_Print(5); });
    itmLabelSetup =
        pmMenu->addAction(QStringLiteral("DM용 라벨 설정"), this, &TfrmAddr::UP_LabelSetup);
    pmMenu->addSeparator();
    itmBirthday = pmMenu->addAction(QStringLiteral("생일 등록"), this, &TfrmAddr::UP_Birthday);
    pmMenu->addSeparator();
    // vCard: the contacts found (all while nothing is searched)
    pmMenu->addAction(QStringLiteral("vCard 내보내기"), this, [this] {
        // Pending edits are saved first. While a search is active, the seq of each filtered row is
        // collected; with no search, the empty list stands for all contacts.
        focusGrid();
        if (!UP_SaveData(false)) return;
        QList<qint64> seqs;
        const int col = qrAddr->FieldIndex(QStringLiteral("seq"));
        if (!u_FindText.isEmpty() && qrAddr->Active())
            for (int i = 0; i < qrAddr->RecordCount(); ++i)
                seqs << qrAddr->RowValue(i, col).toLongLong();
        // A search that matched nothing exports nothing, rather than falling back to every
        // contact.
        if (!u_FindText.isEmpty() && seqs.isEmpty()) return;
        UP_CmdExportVcf(this, *dm_, seqs);
    });
    pmMenu->addAction(QStringLiteral("vCard 가져오기"), this, [this] {
        focusGrid();
        // The list is read again only after a save and an import that both succeed.
        if (UP_SaveData(false) && UP_CmdImportVcf(this, *dm_)) UP_Refresh();
    });
    btnMenu->setMenu(pmMenu);
    // Focus moves to the grid as the menu opens, so it leaves the detail editors before a menu
    // command runs.
    connect(pmMenu, &QMenu::aboutToShow, this, [this] { focusGrid(); });

    connect(btnNew, &QPushButton::clicked, this, &TfrmAddr::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmAddr::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmAddr::btnSaveClick);
    // The filter is applied again only when the text has really changed, since editingFinished
    // also fires on a plain loss of focus.
    connect(edFind, &QLineEdit::editingFinished, this, [this] {
        if (edFind->text() != u_FindText) UP_ApplyFind();
    });
    // An index of -1 (nothing selected) is clamped to 0, the first search kind.
    connect(cbxFind, &QComboBox::currentIndexChanged, this,
            [this](int AIndex) { u_FindKind = std::max(0, AIndex); });
    cbxFind->OnPopup = [this](bool AOpen) { setMainTag(AOpen ? 1 : 0); };
}

// The top buttons are placed again on every resize. The memo widens with the page from its left
// edge of 676 plus an 8-pixel margin, and is never narrower than 120: a page 1000 wide gives 1000
// - 676 - 8 = 316.
void TfrmAddr::resizeEvent(QResizeEvent* AEvent) {
    TfrmChild::resizeEvent(AEvent);
    UP_PlaceTopButtons(pnTop, 5, btnMenu, {btnSave, btnDel, btnNew});
    memRemark->resize(std::max(120, width() - 676 - 8), memRemark->height());
}

void TfrmAddr::focusGrid() {
    if (!cxgAddr->hasFocus()) cxgAddr->setFocus();
}

// A current row needs an open, non-empty query and a valid record number.
bool TfrmAddr::hasRow() const {
    return qrAddr->Active() && !qrAddr->IsEmpty() && qrAddr->RecNo() >= 0;
}

// Reads the key directly from the current row's seq cell.
qint64 TfrmAddr::UF_CurrentSeq() const {
    if (!hasRow()) return -1;
    return qrAddr->RowValue(qrAddr->RecNo(), qrAddr->FieldIndex(QStringLiteral("seq")))
        .toLongLong();
}

void TfrmAddr::updateCount() {
    // The count uses Korean digit grouping, so 1234 shows as 1,234.
    lbCount->setText(qrAddr->Active()
                         ? u' ' + QLocale(QLocale::Korean).toString(qrAddr->RecordCount()) +
                               QStringLiteral(" 건 ")
                         : QStringLiteral(" 0 건 "));
}

// Every time the page is shown, the list is read again.
void TfrmAddr::FormShow() {
    UP_Refresh();
}

// Returns true for each key the page handles itself; any other key goes to the base form.
bool TfrmAddr::FormKeyDown(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    // The keypad flag is dropped, so keypad Enter and digits match like the main keys.
    const auto mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && key == Qt::Key_F5) {
        UP_Refresh();
        return true;
    }
    // Escape discards the current row's edits only while the focus is in a bound editor; elsewhere
    // it goes on to the base handler.
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        QWidget* f = QApplication::focusWidget();
        if (f && bind_->UF_IsBound(f)) {
            UP_CancelRow();
            return true;
        }
    }
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        QApplication::focusWidget() == cxgAddr) {
        edNm->setFocus();
        return true;
    }
    // Ctrl+S saves with the confirmation message, as the Save button does.
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_N:
            btnNewClick();
            return true;
        case Qt::Key_D:
            btnDelClick();
            return true;
        case Qt::Key_S:
            UP_SaveData(true);
            return true;
        default:
            break;
        }
    }
    if (mods == Qt::AltModifier && key == Qt::Key_1) {
        cbxFind->setFocus();
        return true;
    }
    if (mods == Qt::AltModifier && key == Qt::Key_2) {
        cxgAddr->setFocus();
        return true;
    }
    return TfrmChild::FormKeyDown(AEvent);
}
