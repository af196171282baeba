/*
 * Edits the mailing-label sheet settings. The constructor lays out fixed-position captions,
 * millimetre boxes, a column count, a title and two font lists. On the first show, showEvent fills
 * the font list and loads the TDMSettings from the user ini. btnOKClick writes them back and
 * accepts only when the write succeeded, while Alt+O or Ctrl+O acts as OK. A stored font name the
 * system maps to another family is remembered in u_FontName, so saving without touching the font
 * keeps that name.
 */
#include "modules/addr/DMSetupDlg.h"

#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "modules/addr/AddrFrm.h"
#include "reports/QrptAddrData.h"

#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// A length in millimetres: keeps the digits it was given (34.625 stays
// 34.625) and shows no trailing zeros.
class TMmBox : public QDoubleSpinBox {
public:
    // Six decimals let typed values such as 34.625 survive a round trip; textFromValue then hides
    // the padding.
    explicit TMmBox(QWidget* AParent) : QDoubleSpinBox(AParent) { setDecimals(6); }

protected:
    // For example, 34.625 formats as "34.625000" and trims to "34.625"; 210 formats as
    // "210.000000", loses its zeros to "210." and then its point to "210". Zeros are stripped only
    // when a decimal point is present, so the integer digits of "100" are never cut.
    QString textFromValue(double AValue) const override {
        QString t = locale().toString(AValue, 'f', decimals());
        const QString point = locale().decimalPoint();
        if (t.contains(point)) {
            while (t.endsWith(u'0'))
                t.chop(1);
            if (t.endsWith(point)) t.chop(point.size());
        }
        return t;
    }
};
} // namespace

TdlgDMSetup::TdlgDMSetup(QWidget* AParent) : TdlgPopup(AParent) {
    setObjectName(QStringLiteral("dlgDMSetup"));
    setWindowTitle(QStringLiteral("DM 용지 설정"));
    setFixedSize(362, 210);
    // Every caption is 23 pixels high at an absolute position, 70 wide unless a width is given.
    auto label = [this](const QString& AText, int AX, int AY, int AW = 70) {
        auto* l = new QLabel(AText, this);
        l->setGeometry(AX, AY, AW, 23);
        return l;
    };
    // Each millimetre field is a caption at AX, a 0–2000 box 72 pixels to the right, and an "mm"
    // suffix after it.
    auto mm = [&](const QString& ACaption, int AX, int AY) {
        label(ACaption, AX, AY);
        auto* e = new TMmBox(this);
        e->setRange(0, 2000);
        e->setAlignment(Qt::AlignRight);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        e->setGeometry(AX + 72, AY, 62, 23);
        label(QStringLiteral("mm"), AX + 138, AY, 24);
        return e;
    };
    edWidth = mm(QStringLiteral("용지가로"), 12, 12);
    edHeight = mm(QStringLiteral("용지세로"), 186, 12);
    edLabelHeight = mm(QStringLiteral("라벨세로"), 12, 40);
    label(QStringLiteral("라벨가로개수"), 186, 40);
    edColumns = new QSpinBox(this);
    // A sheet has between 1 and 20 labels across.
    edColumns->setRange(1, 20);
    edColumns->setAlignment(Qt::AlignRight);
    edColumns->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edColumns->setGeometry(258, 40, 62, 23);
    label(QStringLiteral("개"), 324, 40, 24);
    edLeft = mm(QStringLiteral("왼쪽여백"), 12, 68);
    edRight = mm(QStringLiteral("오른쪽여백"), 186, 68);
    edTop = mm(QStringLiteral("상단여백"), 12, 96);
    edBottom = mm(QStringLiteral("하단여백"), 186, 96);
    label(QStringLiteral("호 칭"), 12, 124);
    edTitle = new QLineEdit(this);
    edTitle->setGeometry(84, 124, 62, 23);
    label(QStringLiteral("기본글꼴"), 12, 152);
    cbxFontName = new TAddrCombo(this);
    cbxFontName->setGeometry(84, 152, 190, 23);
    cbxFontSize = new TAddrCombo(this);
    cbxFontSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26",
                           "28", "36", "48", "72"});
    cbxFontSize->setGeometry(278, 152, 70, 23);
    // Tag is 1 while either font list's popup is open and 0 once it closes.
    for (TAddrCombo* c : {cbxFontName, cbxFontSize})
        c->OnPopup = [this](bool AOpen) { Tag = AOpen ? 1 : 0; };
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnOK->setGeometry(190, 180, 77, 25);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnCancel->setGeometry(271, 180, 77, 25);
    // With auto-default off, Enter in a box does not click whichever button the dialog would
    // otherwise treat as default.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TdlgDMSetup::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgDMSetup::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Loading happens only on the first show, so a later show keeps the user's edits.
    if (u_Shown) return;
    u_Shown = true;
    // The installed families must be in the list before the stored font can be looked up in it.
    QStringList fonts = QFontDatabase::families();
    fonts.sort();
    cbxFontName->clear();
    cbxFontName->addItems(fonts);
    const TDMSettings s = TDMSettings::UF_Read(UF_UserIniPath());
    edWidth->setValue(s.Width);
    edHeight->setValue(s.Height);
    edLabelHeight->setValue(s.LabelHeight);
    edColumns->setValue(s.Columns);
    edLeft->setValue(s.LeftMargin);
    edRight->setValue(s.RightMargin);
    edTop->setValue(s.TopMargin);
    edBottom->setValue(s.BottomMargin);
    edTitle->setText(s.Title);
    // the stored font, else 굴림체 (or the family drawn for it here), else the first
    u_FontName = s.FontName;
    int f = cbxFontName->findText(s.FontName);
    if (f < 0) f = cbxFontName->findText(QStringLiteral("굴림체"));
    // QFontInfo reports the family actually resolved for the request, so a substitute family is
    // found when the named one is not listed. std::max falls back to the first entry when nothing
    // matches.
    if (f < 0) f = cbxFontName->findText(QFontInfo(QFont(QStringLiteral("굴림체"))).family());
    cbxFontName->setCurrentIndex(std::max(0, f));
    const int size = cbxFontSize->findText(QString::number(s.FontSize));
    // A stored size missing from the list, such as 13, selects index 2, which is "10".
    cbxFontSize->setCurrentIndex(size >= 0 ? size : 2);
    edWidth->setFocus();
}

void TdlgDMSetup::btnOKClick() {
    TDMSettings s;
    s.Width = edWidth->value();
    s.Height = edHeight->value();
    s.LabelHeight = edLabelHeight->value();
    s.Columns = edColumns->value();
    s.LeftMargin = edLeft->value();
    s.RightMargin = edRight->value();
    s.TopMargin = edTop->value();
    s.BottomMargin = edBottom->value();
    s.Title = edTitle->text();
    s.FontName = cbxFontName->currentText();
    // a stored name drawn with the family left selected (굴림체 here) is kept
    if (!u_FontName.isEmpty() && s.FontName == QFontInfo(QFont(u_FontName)).family())
        s.FontName = u_FontName;
    s.FontSize = cbxFontSize->currentText().toInt();
    // On a failed write the message names the ini path and the dialog stays open with its values.
    if (!s.UF_Write(UF_UserIniPath())) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("설정 파일을 저장하지 못했습니다!"),
                    UF_UserIniPath());
        return;
    }
    UP_MsgInfo(this, G_AppTitle, QStringLiteral("DM 용지 설정값이 저장되었습니다!"));
    // r_OK is set before accept, so the caller sees it once exec returns.
    r_OK = true;
    accept();
}

bool TdlgDMSetup::FormKeyDown(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    // Only the exact modifier counts: Ctrl+Shift+O falls through to the base handler.
    if ((mods == Qt::AltModifier || mods == Qt::ControlModifier) && AEvent->key() == Qt::Key_O) {
        btnOKClick();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}
