/*
 * Builds the month calendar picture used as the desktop wallpaper and as the calendar print, and
 * the dialog that sets how that picture looks. TdlgSetWallSize is both the settings window and the
 * render surface. Its constructor lays out a title, a thin panel and a TQelCalendar inside PMain,
 * then reads the stored settings and applies them. UP_CopyLook and UP_CopyMonth copy a board's
 * look and month into it, and UF_Picture renders the arranged window into an image. UF_WallPicture
 * and UF_WallPrintPicture build a hidden frameless form for that, UP_SetWallpaper writes the
 * picture to a BMP file and hands it to a setter, and btnOKClick writes the window's geometry,
 * colours and title size back under kSection.
 */
#include "calendar/WallSize.h"

#include "calendar/QelCalendar.h"
#include "core/archive/SysFile.h"
#include "core/grid/ColorBox.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include "core/platform/Desktop.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>

namespace {
// UF_Read and btnOKClick both use this section, so the keys the dialog writes are the ones read
// back at the next start.
const QString kSection = QStringLiteral("TdlgSetWallSize");
constexpr int kBorder = 5;  // PMain's border width
constexpr int kMargin = 20; // title and calendar margins when switched on

// "검정 (#000000)": the HTML colours by their Korean names, every value in
// hexadecimal.
void nameColors(TColorBox* ABox) {
    // Built once per process from sixteen HTML colour keywords, each paired with its value as
    // UF_ColorToInt gives it, so box items can be matched by integer value.
    static const QList<QPair<int, QString>> names = [] {
        static const std::pair<const char*, const char16_t*> html[] = {
            {"white", u"흰색"}, {"silver", u"은색"}, {"gray", u"회색"},    {"black", u"검정"},
            {"red", u"빨강"},   {"maroon", u"밤색"}, {"yellow", u"노랑"},  {"olive", u"올리브"},
            {"lime", u"라임"},  {"green", u"초록"},  {"aqua", u"하늘색"},  {"teal", u"청록"},
            {"blue", u"파랑"},  {"navy", u"남색"},   {"fuchsia", u"자홍"}, {"purple", u"보라"}};
        QList<QPair<int, QString>> out;
        for (const auto& [key, name] : html)
            out << qMakePair(UF_ColorToInt(QColor::fromString(QLatin1String(key))),
                             QString::fromUtf16(name));
        return out;
    }();
    // Each item whose data converts to an integer, other than the item at OtherIndex(), gets its
    // upper-case #RRGGBB text, with the Korean name in front when the value matches the list. It
    // also gets a 16 x 12 swatch of that colour.
    for (int i = 0; i < ABox->count(); ++i) {
        bool ok = false;
        const int v = ABox->itemData(i).toInt(&ok);
        if (!ok || i == ABox->OtherIndex()) continue;
        const QString hex = UF_IntToColor(v).name(QColor::HexRgb).toUpper();
        QString text = hex;
        for (const auto& [value, name] : names)
            if (value == v) text = name + QStringLiteral(" (") + hex + u')';
        ABox->setItemText(i, text);
        QPixmap swatch(16, 12);
        swatch.fill(UF_IntToColor(v));
        QPainter p(&swatch);
        p.setPen(QColor(Qt::darkGray));
        // The rectangle is shrunk by one pixel so the outline's right and bottom edges fall inside
        // the 16 x 12 pixmap.
        p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        p.end();
        ABox->setItemIcon(i, QIcon(swatch));
    }
}

// Wide enough for the longest colour name with its value, at least the
// designed 113 pixels.
int UF_ColorBoxWidth(const TColorBox* ABox) {
    int text = 0;
    for (int i = 0; i < ABox->count(); ++i)
        text = std::max(text, ABox->fontMetrics().horizontalAdvance(ABox->itemText(i)));
    // Example: a widest text of 120 pixels with a 16-pixel icon gives 120 + 16 + 40 = 176. Texts
    // up to 57 pixels wide with that icon leave the 113 floor in force.
    return std::max(113, text + ABox->iconSize().width() + 40);
}

// Keeps the form's tag at 1 while a drop-down list is open.
class TPopupTag : public QObject {
public:
    TPopupTag(QObject* AParent, int* ATag) : QObject(AParent), tag_(ATag) {}
    // A Show of the watched object sets the pointed-to int to 1 and a Hide sets it to 0. The event
    // is passed on unchanged, since the base filter consumes nothing.
    bool eventFilter(QObject* AObj, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Show) *tag_ = 1;
        if (AEvent->type() == QEvent::Hide) *tag_ = 0;
        return QObject::eventFilter(AObj, AEvent);
    }

private:
    int* tag_;
};
} // namespace

// Each key falls back to the struct's own default when it is absent from the file.
TWallSettings TWallSettings::UF_Read(const TIniFile& AIni) {
    TWallSettings s;
    s.Top = AIni.ReadInteger(kSection, QStringLiteral("Top"), s.Top);
    s.Left = AIni.ReadInteger(kSection, QStringLiteral("Left"), s.Left);
    s.Height = AIni.ReadInteger(kSection, QStringLiteral("Height"), s.Height);
    s.Width = AIni.ReadInteger(kSection, QStringLiteral("Width"), s.Width);
    s.Maximized = AIni.ReadBool(kSection, QStringLiteral("Maximized"), s.Maximized);
    s.BGColor = AIni.ReadInteger(kSection, QStringLiteral("BGColor"), s.BGColor);
    s.FontColor = AIni.ReadInteger(kSection, QStringLiteral("FontColor"), s.FontColor);
    s.FontSize = AIni.ReadInteger(kSection, QStringLiteral("FontSize"), s.FontSize);
    // a size no window can have would give an empty picture
    if (s.Width < 200 || s.Width > 16384) s.Width = 1024;
    if (s.Height < 200 || s.Height > 16384) s.Height = 732;
    // A stored size not in the offered list, e.g. 15, falls back to 16, so findData in the
    // constructor always finds an item.
    if (!UF_WallFontSizes().contains(s.FontSize)) s.FontSize = 16;
    return s;
}

const QList<int>& UF_WallFontSizes() {
    static const QList<int> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

TdlgSetWallSize::TdlgSetWallSize(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("일별일정/기념일 바탕화면등록 설정"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(400, 300);

    // PMain fills the whole client and carries the background colour. The title, Panel1 and the
    // calendar are its children, so render draws them over it.
    PMain = new QFrame(this);
    PMain->setAutoFillBackground(true);
    lbTitle = new QLabel(QStringLiteral(" 0000년 00월"), PMain);
    QFont tf = UF_Font(QStringLiteral("굴림체"));
    tf.setBold(true);
    tf.setPointSize(16);
    lbTitle->setFont(tf);
    lbTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel1 = new QFrame(PMain);
    Panel1->setAutoFillBackground(true);
    qelCalCont = new TQelCalendar(PMain);
    qelCalCont->SetColor(Qt::white);
    qelCalCont->SetFixedColor(UF_IntToColor(16772829));
    qelCalCont->SetFixedHeight(20);
    qelCalCont->SetFocusedColor(Qt::white);
    qelCalCont->setFont(UF_Font(QStringLiteral("굴림체"), 9));
    qelCalCont->SetFontColor(Qt::black);
    qelCalCont->SetTodayFlag(false);
    qelCalCont->SetVisibleLunar(true);
    // The calendar starts at January 2010 with no day texts until UP_CopyMonth fills it.
    qelCalCont->SetYear(2010);
    qelCalCont->SetMonth(1);
    qelCalCont->ClearText();
    qelCalCont->setFocusPolicy(Qt::NoFocus);

    GBoxSetup = new QGroupBox(QStringLiteral(" 설정 메뉴 "), this);
    GBoxSetup->resize(225, 141);
    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, GBoxSetup);
        l->setGeometry(12, y + 4, 84, 14);
    };
    label(QStringLiteral("배경색"), 20);
    label(QStringLiteral("제목 글자색"), 44);
    label(QStringLiteral("제목크기"), 68);
    cbxBGColor = new TColorBox(GBoxSetup, TColorSet::Html16);
    cbxFontColor = new TColorBox(GBoxSetup, TColorSet::Html16);
    for (auto [box, y] : {std::pair{cbxBGColor, 20}, std::pair{cbxFontColor, 44}}) {
        box->SetShowHex(true);
        // a small swatch leaves room for the name; box and list show names whole
        box->setIconSize(QSize(16, 12));
        nameColors(box);
        box->setGeometry(100, y, UF_ColorBoxWidth(box), 22);
        // The open list is 20 pixels wider than the box so the longest "name (#hex)" text fits.
        box->view()->setMinimumWidth(box->width() + 20);
        // Tag is 1 while either colour list is open. The font size list gets the same behaviour
        // from the TPopupTag filter below.
        connect(box, &TColorBox::PopupVisibleChanged, this,
                [this](bool open) { Tag = open ? 1 : 0; });
    }
    // A colour change renames the box's items and repaints the form's background through
    // SetFormColor.
    connect(cbxBGColor, &TColorBox::ColorChanged, this, [this](int v) {
        nameColors(cbxBGColor);
        SetFormColor(UF_IntToColor(v));
    });
    connect(cbxFontColor, &TColorBox::ColorChanged, this, [this](int v) {
        nameColors(cbxFontColor);
        SetTitleColor(UF_IntToColor(v));
    });
    cbxFontSize = new QComboBox(GBoxSetup);
    cbxFontSize->setGeometry(100, 68, 45, 22);
    for (int s : UF_WallFontSizes())
        cbxFontSize->addItem(QString::number(s), s);
    // The filter watches the list's popup window, whose Show and Hide mark it open and closed. It
    // is parented to the dialog and is deleted with it.
    cbxFontSize->view()->window()->installEventFilter(new TPopupTag(this, &Tag));
    connect(cbxFontSize, &QComboBox::currentIndexChanged, this,
            [this] { SetTitleSize(cbxFontSize->currentData().toInt()); });
    // the group grows with the colour lists, its buttons keep to its right edge
    GBoxSetup->resize(std::max(225, cbxBGColor->geometry().right() + 13), 141);
    // This is how far the group grew past its designed 225 pixels. Example: a colour box ending at
    // x 250 gives a width of 263 and a grow of 38, so both buttons move 38 pixels right.
    const int grow = GBoxSetup->width() - 225;
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), GBoxSetup);
    btnOK->setGeometry(64 + grow, 100, 73, 27);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), GBoxSetup);
    btnCancel->setGeometry(140 + grow, 100, 73, 27);
    connect(btnOK, &QPushButton::clicked, this, &TdlgSetWallSize::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the stored settings
    const TWallSettings s = TWallSettings::UF_Read(TIniFile(UF_UserIniPath()));
    // On the first show, showEvent moves the window back to this position after the base handler
    // has run.
    move(s.Left, s.Top);
    resize(s.Width, s.Height);
    r_IsMaximized = s.Maximized;
    if (r_IsMaximized) setWindowState(Qt::WindowMaximized);
    cbxBGColor->SetColorValue(s.BGColor);
    cbxFontColor->SetColorValue(s.FontColor);
    nameColors(cbxBGColor);
    nameColors(cbxFontColor);
    {
        // The blocker stops setCurrentIndex from calling SetTitleSize here. The size is applied
        // once below, together with the colours and before UP_Arrange.
        const QSignalBlocker b(cbxFontSize);
        cbxFontSize->setCurrentIndex(cbxFontSize->findData(s.FontSize));
    }
    // The colours are read back from the boxes, so the form and the boxes show the same value.
    SetFormColor(UF_IntToColor(cbxBGColor->ColorValue()));
    SetTitleColor(UF_IntToColor(cbxFontColor->ColorValue()));
    SetTitleSize(cbxFontSize->currentData().toInt());
    UP_Arrange();
}

void TdlgSetWallSize::SetFormColor(const QColor& AColor) {
    u_Color = AColor;
    UP_ApplyColors();
}

void TdlgSetWallSize::SetTitleColor(const QColor& AColor) {
    u_TitleColor = AColor;
    UP_ApplyColors();
}

// The title's height follows its font, so UP_Arrange runs again to move the panel and calendar
// under it.
void TdlgSetWallSize::SetTitleSize(int APoints) {
    QFont f = lbTitle->font();
    f.setPointSize(APoints);
    lbTitle->setFont(f);
    UP_Arrange();
}

void TdlgSetWallSize::SetMargins(bool AOn) {
    u_Margins = AOn;
    UP_Arrange();
}

// The dialog, PMain and Panel1 all take u_Color, so the whole background and the 3-pixel strip are
// one colour in the rendered picture.
void TdlgSetWallSize::UP_ApplyColors() {
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(PMain),
                       static_cast<QWidget*>(Panel1)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, u_Color);
        w->setPalette(p);
    }
    QPalette p = lbTitle->palette();
    p.setColor(QPalette::WindowText, u_TitleColor);
    lbTitle->setPalette(p);
    // the settings stay readable on any background
    QPalette g = GBoxSetup->palette();
    g.setColor(QPalette::Window, G_ClrWindow);
    g.setColor(QPalette::WindowText, G_ClrText);
    GBoxSetup->setPalette(g);
    GBoxSetup->setAutoFillBackground(true);
}

// Example without margins in a 1024 x 732 client with a 22-pixel title: inner is 1014 x 722 at
// (5,5). The title sits at y 5, the panel at 27..29, and the calendar runs from y 30 to inner
// bottom 726, 697 pixels tall. Margins of 20 indent the title and calendar and take 20 pixels off
// the calendar's bottom.
void TdlgSetWallSize::UP_Arrange() {
    const QRect client = rect();
    PMain->setGeometry(client);
    const QRect inner = PMain->rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const int m = u_Margins ? kMargin : 0;
    // The font's line height makes the title label exactly one text line tall.
    const int titleH = QFontMetrics(lbTitle->font()).height();
    lbTitle->setGeometry(inner.left() + m, inner.top() + m, std::max(0, inner.width() - 2 * m),
                         titleH);
    const int panelTop = lbTitle->geometry().bottom() + 1;
    Panel1->setGeometry(inner.left(), panelTop, inner.width(), 3);
    const int calTop = panelTop + 3;
    qelCalCont->setGeometry(inner.left() + m, calTop, std::max(0, inner.width() - 2 * m),
                            std::max(0, inner.bottom() + 1 - m - calTop));
    // anchored to the bottom right as designed in a 1016 x 702 client
    GBoxSetup->move(client.width() - 11 - GBoxSetup->width(),
                    client.height() - 13 - GBoxSetup->height());
    // Raising keeps the group above PMain, which covers the whole client. Example: a 225 x 141
    // group in a 1016 x 702 client lands at (780, 548).
    GBoxSetup->raise();
}

void TdlgSetWallSize::resizeEvent(QResizeEvent* AEvent) {
    TdlgPopup::resizeEvent(AEvent);
    UP_Arrange();
}

void TdlgSetWallSize::showEvent(QShowEvent* AEvent) {
    // The position is read before the base handler runs, since that handler may move the window.
    // The property limits the restore to the first show, so later shows keep the place the user
    // chose.
    const QPoint stored = pos();
    const bool first = !property("placed").toBool();
    TdlgPopup::showEvent(AEvent);
    UP_ApplyColors(); // over the dialogs' theme
    if (first) {
        setProperty("placed", true);
        // at its stored place, not centred like other dialogs
        if (!r_IsMaximized) move(stored);
    }
}

// Position and size are written only when the window is not maximized, so the normal geometry
// stored earlier survives. A failed EndUpdate shows the file name and returns, leaving the dialog
// open and r_OK false.
void TdlgSetWallSize::btnOKClick() {
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    if (!isMaximized()) {
        ini.WriteInteger(kSection, QStringLiteral("Top"), y());
        ini.WriteInteger(kSection, QStringLiteral("Left"), x());
        ini.WriteInteger(kSection, QStringLiteral("Height"), height());
        ini.WriteInteger(kSection, QStringLiteral("Width"), width());
    }
    ini.WriteBool(kSection, QStringLiteral("Maximized"), isMaximized());
    ini.WriteInteger(kSection, QStringLiteral("BGColor"), UF_ColorToInt(u_Color));
    ini.WriteInteger(kSection, QStringLiteral("FontColor"), UF_ColorToInt(u_TitleColor));
    // SetTitleSize put the chosen cbxFontSize value into the title font, so that font holds the
    // size to store.
    ini.WriteInteger(kSection, QStringLiteral("FontSize"), lbTitle->font().pointSize());
    if (!ini.EndUpdate()) {
        UP_MsgFailure(this, G_AppTitle, TFailure::Save,
                      QStringLiteral("설정 파일에 쓰지 못했습니다: ") + ini.FileName());
        return;
    }
    UP_MsgInfo(this, G_AppTitle, QStringLiteral("설정값이 저장되었습니다!"));
    r_OK = true;
    accept();
}

// Only the look is taken. ClearText empties the day texts, which UP_CopyMonth fills.
void TdlgSetWallSize::UP_CopyLook(const TQelCalendar* ABoard) {
    qelCalCont->SetBitmap1(ABoard->Bitmap1());
    qelCalCont->SetBitmap2(ABoard->Bitmap2());
    qelCalCont->SetBitmap3(ABoard->Bitmap3());
    qelCalCont->SetColor(ABoard->Color());
    qelCalCont->SetFixedColor(ABoard->FixedColor());
    qelCalCont->SetFixedHeight(ABoard->FixedHeight());
    qelCalCont->setFont(ABoard->font());
    qelCalCont->SetFontColor(ABoard->FontColor());
    qelCalCont->ClearText();
}

void TdlgSetWallSize::UP_CopyMonth(const TQelCalendar* ABoard) {
    lbTitle->setText(QStringLiteral(" %1년 %2월").arg(ABoard->Year()).arg(ABoard->Month()));
    qelCalCont->SetVisibleLunar(true);
    qelCalCont->SetYear(ABoard->Year());
    qelCalCont->SetMonth(ABoard->Month());
    qelCalCont->ClearText();
    // Days run from the board's StartDate to its EndDate inclusive; an EndDate before StartDate
    // copies nothing.
    for (QDate d = ABoard->StartDate(); d <= ABoard->EndDate(); d = d.addDays(1)) {
        TQelData day = ABoard->GetData(d);
        day.Today = false;
        qelCalCont->SetData(d, day);
    }
    // The selected day is set after all day records are in place.
    qelCalCont->GoToDate(ABoard->CalendarDate());
}

QImage TdlgSetWallSize::UF_Picture() {
    // The layout is arranged first because a form that was never shown may not have had its resize
    // event yet. The fill makes any pixel the widgets leave unpainted match the background.
    UP_Arrange();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(u_Color);
    render(&image);
    return image;
}

namespace {
// The form as a render surface: no border, normal style, no settings box.
void asSurface(TdlgSetWallSize& AForm) {
    AForm.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    AForm.setWindowState(Qt::WindowNoState);
    // Hiding the group keeps the settings controls out of the rendered picture.
    AForm.GBoxSetup->hide();
    AForm.setSizeGripEnabled(false);
}
} // namespace

QImage UF_WallPicture(const TQelCalendar* ABoard) {
    // The form's constructor has already read the stored settings, so colours, title size, size
    // and Maximized follow them. Without Maximized, or without a primary screen, the picture has
    // the stored client size.
    TdlgSetWallSize form;
    asSurface(form);
    form.setWindowTitle(QStringLiteral("일별일정/기념일 바탕화면 등록"));
    form.UP_CopyLook(ABoard);
    form.UP_CopyMonth(ABoard);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!form.r_IsMaximized || !screen) return form.UF_Picture();
    // Example: on a 1920 x 1080 screen with a 1920 x 1040 work area at the top, the form is sized
    // to 1920 x 1040 and drawn at (0,0) on a 1920 x 1080 image. The 40 pixels below are left in
    // the form colour.
    const QRect full = screen->geometry();
    const QRect work = screen->availableGeometry();
    form.resize(work.size());
    QImage image(full.size(), QImage::Format_RGB32);
    image.fill(form.FormColor());
    QPainter p(&image);
    p.drawImage(work.topLeft() - full.topLeft(), form.UF_Picture());
    p.end();
    return image;
}

QImage UF_WallPrintPicture(const TQelCalendar* ABoard) {
    TdlgSetWallSize form;
    asSurface(form);
    form.setWindowTitle(QStringLiteral("일별일정(달력) 인쇄"));
    form.UP_CopyLook(ABoard);
    // The marker pictures come from the board through UP_CopyLook, but the colours, header height,
    // font and line colour are replaced with the print's own. The stored colours and title size
    // are overridden below.
    TQelCalendar* cal = form.qelCalCont;
    cal->SetColor(Qt::white);
    cal->SetFixedColor(UF_IntToColor(16772829));
    cal->SetFixedHeight(24);
    cal->setFont(UF_Font(QStringLiteral("굴림체"), 12));
    cal->SetFontColor(Qt::black);
    cal->SetLineColor(UF_IntToColor(8421504));
    form.UP_CopyMonth(ABoard);
    form.SetTitleSize(18);
    form.resize(1754, 1240);
    form.SetMargins(true);
    form.SetFormColor(Qt::white);
    form.SetTitleColor(Qt::black);
    return form.UF_Picture();
}

bool UP_SetWallpaper(QWidget* AOwner, const TQelCalendar* ABoard, const TWallpaperSetter& ASetter) {
    if (UF_MsgYesNo(AOwner, G_AppTitle,
                    QStringLiteral("일별일정/기념일을 바탕화면으로 등록하시겠습니까?"),
                    false) != C_IdYes)
        return false;
    const QImage image = UF_WallPicture(ABoard);
    const QString file = G_AppPath + QStringLiteral("wallpaper.bmp");
    const QString shown = QDir::toNativeSeparators(file);
    // the old picture is replaced only by a complete new one
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in memory first. An empty buffer means encoding failed, and the file on
    // disk is left untouched.
    image.save(&buffer, "BMP");
    QString why;
    if (bmp.isEmpty() || !UF_WriteFileWhole(file, bmp, why)) {
        UP_MsgFailure(AOwner, G_AppTitle, TFailure::Save,
                      QStringLiteral("바탕화면 그림을 저장하지 못했습니다: ") +
                          (why.isEmpty() ? shown : why));
        return false;
    }
    // Kind None means this desktop cannot be set automatically, so the user gets the path to set
    // by hand. Otherwise a failed set shows the setter's error. Either way the call still returns
    // true, since the file exists.
    const TWallpaperResult r = ASetter(file);
    if (r.Kind == TDesktopKind::None)
        UP_MsgInfo(AOwner, G_AppTitle,
                   QStringLiteral("이 바탕화면은 그림을 자동으로 바꿀 수 없습니다.\r\n"
                                  "다음 파일을 바탕화면 그림으로 지정해 주세요!\r\n") +
                       shown);
    else if (!r.Ok)
        UP_MsgError(AOwner, G_AppTitle,
                    QStringLiteral("바탕화면 그림을 바꾸지 못했습니다!\r\n"
                                   "다음 파일을 바탕화면 그림으로 직접 지정해 주세요!\r\n") +
                        shown,
                    r.Error);
    return true;
}

void UP_WallSettings(QWidget* AOwner, const TQelCalendar* ABoard) {
    TdlgSetWallSize dlg(AOwner);
    // Only the look is copied, so the calendar keeps the constructor's January 2010 with no texts.
    // The settings are saved by btnOKClick itself, and the modal result is not used.
    dlg.UP_CopyLook(ABoard);
    UF_ExecModal(&dlg);
}
