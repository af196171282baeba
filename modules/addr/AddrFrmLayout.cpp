// The address book page: the grid and the detail panel.
#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "modules/addr/AddrBind.h"
#include "modules/addr/AddrFrm.h"

#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Pairs a query field with the caption setFieldLabels gives it; fields not listed here keep their
// own labels.
struct TColumnLabel {
    const char* Field;
    const char16_t* Label;
};
const TColumnLabel kLabels[] = {{"nm", u"성 명"},
                                {"sex", u"성별"},
                                {"y", u"생일(년)"},
                                {"m", u"생일(월)"},
                                {"d", u"생일(일)"},
                                {"birth_type", u"생일구분"},
                                {"gbn", u"분 류"},
                                {"zip_home", u"우편번호(집)"},
                                {"addr_home", u"주소(집)"},
                                {"comp", u"회사명"},
                                {"pos", u"부서"},
                                {"duty", u"직책"},
                                {"zip_comp", u"우편번호(회사)"},
                                {"addr_comp", u"주소(회사)"},
                                {"tel1", u"Tel.1"},
                                {"tel2", u"Tel.2"},
                                {"tel3", u"Tel.3"},
                                {"tel4", u"Tel.4"},
                                {"email", u"E-Mail"},
                                {"http", u"홈페이지"},
                                {"reg_date", u"등록일자"},
                                {"remark", u"비고"}};
// resizeEvent uses the same 676 to size the memo, so the two values must change together.
constexpr int kMemoLeft = 676;
} // namespace

// The grid is read-only and selects whole rows, since editing happens in the detail panel. Down on
// the last row does not append, and Enter does not step through the cells.
void TfrmAddr::buildGrid() {
    cxgAddr = new TDBGrid(this);
    cxgAddr->SetDataSet(qrAddr);
    cxgAddr->EmptyText = QStringLiteral("<표시할 자료가 없습니다!>");
    cxgAddr->SetRowSelect(true);
    cxgAddr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgAddr->AppendOnDown = false;
    cxgAddr->GoToNextCellOnEnter = false;
    cxgAddr->SetRowHeight(22);
    cxgAddr->SetHeaderHeight(22);
    cxgAddr->SetStyles(&dm_->styCont, &dm_->stySelected, &dm_->styTitle);
    // Adds one read-only, ungrouped column and returns its index.
    auto col = [this](const char* AField, int AWidth, bool AFilter) {
        TGridColumn c;
        c.FieldName = QLatin1String(AField);
        c.Width = AWidth;
        c.ReadOnly = true;
        c.Filtering = AFilter;
        c.Grouping = false;
        return cxgAddr->AddColumn(c);
    };
    col("nm", 96, false);
    col("gbn", 96, true);
    col("comp", 120, true);
    for (const char* t : {"tel1", "tel2", "tel3", "tel4"})
        col(t, 112, false);
    // The date column is fixed, so fitColumns leaves its 78 pixels alone.
    const int reg = col("reg_date", 78, true);
    cxgAddr->Column(reg).Fixed = true;
    cxgAddr->Column(reg).Alignment = Qt::AlignCenter;
    cxgAddr->UP_ApplyColumns();
    cxgAddr->SetHeaderFilters(true);
    // Watching viewport resizes lets fitColumns run again whenever the grid's visible width
    // changes.
    cxgAddr->viewport()->installEventFilter(this);
    connect(cxgAddr, &TDBGrid::EnterPressed, this, [this] { edNm->setFocus(); });
}

// Places every detail control at a fixed position, then binds each editor to its field through the
// binder made in the constructor.
void TfrmAddr::buildDetail() {
    pnDetail = new QWidget(this);
    pnDetail->setFixedHeight(247);
    pnDetail->setAutoFillBackground(true);
    QPalette pal = pnDetail->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnDetail->setPalette(pal);

    imgPhoto = new TAddrPhotoBox(pnDetail);
    imgPhoto->setGeometry(8, 8, 160, 200);
    btnPhotoAdd = new QPushButton(QStringLiteral("사진 등록"), pnDetail);
    btnPhotoAdd->setGeometry(8, 214, 79, 25);
    btnPhotoDel = new QPushButton(QStringLiteral("사진 삭제"), pnDetail);
    btnPhotoDel->setGeometry(89, 214, 79, 25);

    auto label = [this](const QString& AText, int AX, int AY, int AW = 58) {
        auto* l = new QLabel(AText, pnDetail);
        l->setGeometry(AX, AY, AW, 23);
        return l;
    };
    auto edit = [this](int AX, int AY, int AW) {
        auto* e = new QLineEdit(pnDetail);
        e->setGeometry(AX, AY, AW, 23);
        return e;
    };
    // lb and ed are the left label and editor columns, lc and ec the phone column. y gives rows 26
    // pixels apart starting at 8, so row 3 is at 86.
    const int lb = 180, ed = 240, lc = 436, ec = 494;
    auto y = [](int ARow) { return 8 + ARow * 26; };

    label(QStringLiteral("성 명"), lb, y(0));
    edNm = edit(ed, y(0), 118);
    cbxSex = new TAddrCombo(pnDetail);
    cbxSex->addItems({QStringLiteral("남자"), QStringLiteral("여자")});
    cbxSex->setGeometry(362, y(0), 64, 23);
    cbxSex->setFixedWidth(64);

    label(QStringLiteral("생년월일"), lb, y(1));
    edY = edit(ed, y(1), 36);
    label(QStringLiteral("년"), ed + 38, y(1), 14);
    edM = edit(ed + 52, y(1), 24);
    label(QStringLiteral("월"), ed + 78, y(1), 14);
    edD = edit(ed + 92, y(1), 24);
    label(QStringLiteral("일"), ed + 118, y(1), 14);
    cbxBirthType = new TAddrCombo(pnDetail);
    cbxBirthType->addItems({QStringLiteral("양력"), QStringLiteral("음력")});
    cbxBirthType->setGeometry(ed + 132, y(1), 54, 23);

    label(QStringLiteral("분 류"), lb, y(2));
    edGbn = edit(ed, y(2), 186);
    label(QStringLiteral("회사명"), lb, y(3));
    edComp = edit(ed, y(3), 186);
    label(QStringLiteral("부 서"), lb, y(4));
    edPos = edit(ed, y(4), 186);
    label(QStringLiteral("직 책"), lb, y(5));
    edDuty = edit(ed, y(5), 186);
    label(QStringLiteral("등록일자"), lb, y(6));
    dteRegDate = new QDateEdit(pnDetail);
    dteRegDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dteRegDate->setCalendarPopup(true);
    // A date equal to this minimum, 1900-01-01, shows as a blank through the special value text.
    dteRegDate->setMinimumDate(QDate(1900, 1, 1));
    dteRegDate->setSpecialValueText(QStringLiteral(" "));
    dteRegDate->setGeometry(ed, y(6), 110, 23);

    // Pointers to the members let one loop create the four phone editors and assign them, stacked
    // in rows 0 to 3.
    QLineEdit** tels[] = {&edTel1, &edTel2, &edTel3, &edTel4};
    for (int i = 0; i < 4; ++i) {
        label(QStringLiteral("Tel.%1").arg(i + 1), lc, y(i));
        *tels[i] = edit(ec, y(i), 170);
    }
    label(QStringLiteral("E-Mail"), lc, y(4));
    edEmail = edit(ec, y(4), 148);
    btnEmail = new QToolButton(pnDetail);
    btnEmail->setText(QStringLiteral("…"));
    btnEmail->setGeometry(ec + 148, y(4), 22, 23);
    label(QStringLiteral("홈페이지"), lc, y(5));
    edHttp = edit(ec, y(5), 148);
    btnHttp = new QToolButton(pnDetail);
    btnHttp->setText(QStringLiteral("…"));
    btnHttp->setGeometry(ec + 148, y(5), 22, 23);

    label(QStringLiteral("집주소"), lb, y(7));
    edZipHome = edit(ed, y(7), 64);
    // The address editors run from after the zip box to the right edge of the phone column: 494 +
    // 170 - 240 - 68 = 356 pixels wide.
    edAddrHome = edit(ed + 68, y(7), ec + 170 - ed - 68);
    label(QStringLiteral("회사주소"), lb, y(8));
    edZipComp = edit(ed, y(8), 64);
    edAddrComp = edit(ed + 68, y(8), ec + 170 - ed - 68);

    memRemark = new QPlainTextEdit(pnDetail);
    memRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    memRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memRemark->setGeometry(kMemoLeft, 8, 190, 231);

    // The bind kind decides how each field is stored: y, m and d as numbers, sex and birth type
    // through the combos, remark as a memo, reg_date as a date.
    bind_->BindText(edNm, QStringLiteral("nm"));
    bind_->BindCombo(cbxSex, QStringLiteral("sex"));
    bind_->BindNumber(edY, QStringLiteral("y"));
    bind_->BindNumber(edM, QStringLiteral("m"));
    bind_->BindNumber(edD, QStringLiteral("d"));
    bind_->BindCombo(cbxBirthType, QStringLiteral("birth_type"));
    bind_->BindText(edGbn, QStringLiteral("gbn"));
    bind_->BindText(edComp, QStringLiteral("comp"));
    bind_->BindText(edPos, QStringLiteral("pos"));
    bind_->BindText(edDuty, QStringLiteral("duty"));
    bind_->BindText(edTel1, QStringLiteral("tel1"));
    bind_->BindText(edTel2, QStringLiteral("tel2"));
    bind_->BindText(edTel3, QStringLiteral("tel3"));
    bind_->BindText(edTel4, QStringLiteral("tel4"));
    bind_->BindText(edEmail, QStringLiteral("email"));
    bind_->BindText(edHttp, QStringLiteral("http"));
    bind_->BindText(edZipHome, QStringLiteral("zip_home"));
    bind_->BindText(edAddrHome, QStringLiteral("addr_home"));
    bind_->BindText(edZipComp, QStringLiteral("zip_comp"));
    bind_->BindText(edAddrComp, QStringLiteral("addr_comp"));
    bind_->BindDate(dteRegDate, QStringLiteral("reg_date"));
    bind_->BindMemo(memRemark, QStringLiteral("remark"));
    // The detail drop-downs report their lists through the same tag as the search box.
    for (TAddrCombo* c : {cbxSex, cbxBirthType})
        c->OnPopup = [this](bool AOpen) { setMainTag(AOpen ? 1 : 0); };

    connect(btnPhotoAdd, &QPushButton::clicked, this, &TfrmAddr::btnPhotoAddClick);
    connect(btnPhotoDel, &QPushButton::clicked, this, &TfrmAddr::btnPhotoDelClick);
    connect(imgPhoto, &TAddrPhotoBox::DoubleClicked, this, &TfrmAddr::UP_ViewPhoto);
    connect(btnEmail, &QToolButton::clicked, this, &TfrmAddr::btnEmailClick);
    connect(btnHttp, &QToolButton::clicked, this, &TfrmAddr::btnHttpClick);
}

// Only an open query has fields to label; UP_Refresh calls this after each open.
void TfrmAddr::setFieldLabels() {
    if (!qrAddr->Active()) return;
    for (const TColumnLabel& l : kLabels) {
        const int f = qrAddr->FieldIndex(QLatin1String(l.Field));
        if (f >= 0) qrAddr->FieldDef(f).DisplayLabel = QString::fromUtf16(l.Label);
    }
    const int seq = qrAddr->FieldIndex(QStringLiteral("seq"));
    if (seq >= 0) {
        qrAddr->FieldDef(seq).Tag = 1; // left out of the text export
        qrAddr->FieldDef(seq).DisplayLabel.clear();
    }
    // Editor widths are applied only now, when the open query supplies the field sizes.
    bind_->UP_ApplySizes();
}

// Reacts only to resizes of the grid's viewport and always passes the event on.
bool TfrmAddr::eventFilter(QObject* AObject, QEvent* AEvent) {
    if (AObject == cxgAddr->viewport() && AEvent->type() == QEvent::Resize) fitColumns();
    return TfrmChild::eventFilter(AObject, AEvent);
}

// The columns keep their designed proportions across the list's width; the
// date column keeps its width.
void TfrmAddr::fitColumns() {
    // Fixed widths are set aside, and each other column gets its designed width times room/design.
    // With the columns built here, design is 760 and fixed is 78; a viewport 1000 wide gives room
    // 922, so nm becomes 96*922/760 = 116.
    int fixed = 0, design = 0;
    for (int i = 0; i < cxgAddr->ColumnCount(); ++i)
        (cxgAddr->Column(i).Fixed ? fixed : design) += cxgAddr->Column(i).Width;
    const int room = cxgAddr->viewport()->width() - fixed;
    // Nothing is done with no resizable columns, or when room is at most half the designed total,
    // so no column drops below half its designed width. The designed Width is the source each
    // time, so repeated resizes never compound.
    if (design <= 0 || room <= design / 2) return;
    for (int i = 0; i < cxgAddr->ColumnCount(); ++i)
        if (!cxgAddr->Column(i).Fixed)
            cxgAddr->setColumnWidth(i, cxgAddr->Column(i).Width * room / design);
}
