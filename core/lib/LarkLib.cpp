/*
 * Gathers the shared helpers of the programs: process-wide settings and palette, message boxes and
 * the input box, which all go through UF_AskUi so a test handler or a headless run can answer
 * them, one reused wait label, the byte-rotation scrambler with its hex form for stored secrets,
 * version text, colour and line-ending conversions, and font family resolution. A secret goes from
 * text to code page 949 bytes, is rotated, then written as upper-case hex, and is read back by the
 * same steps in reverse. UP_InitFonts must run before the first UF_FontFamily or UF_Font of a
 * substituted family, because each family's result is cached on first use.
 */
#include "core/lib/LarkLib.h"

#include "core/lib/Cp949.h"
#include "core/lib/UiHook.h"
#include "core/lib/Version.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <stdexcept>

QString G_AppTitle;
QString G_ApplicationTitle;
QString G_Edition;
QString G_AppPath;
QString G_ImgPath;

bool G_AlertFin = true;
bool G_AlertBackup = false;
int G_MonthSchSize = 20;
int G_WeekSchSize = 20;
QString G_FontName = QStringLiteral("굴림체");
int G_FontSize = 9;

const QColor G_ClrWindow(0xFF, 0xFF, 0xFF);
const QColor G_ClrText(0x00, 0x00, 0x00);
const QColor G_ClrButton(0xF5, 0xF5, 0xF5);
const QColor G_ClrBorder(0xC0, 0xC0, 0xC0);
const QColor G_ClrFocused(0xFF, 0xFF, 0xDF);
const QColor G_ClrHot(0x5C, 0x93, 0xBC);
const QColor G_ClrDisabledText(0x80, 0x80, 0x80);
const QColor G_ClrTitle(0xDD, 0xEE, 0xFF);
const QColor G_ClrFooter(0xF4, 0xFA, 0xFF);
const QColor G_ClrMain(0x00, 0x80, 0xC0);
const QColor G_ClrSelected(0x33, 0x99, 0xFF);
const QColor G_ClrSelectedText(0xFF, 0xFF, 0xFF);

void UP_MsgInfo(QWidget* AHND, const QString& ACaption, const QString& AText) {
    UF_AskUi({TUiRequest::Info, ACaption, AText}, AHND);
}

void UP_MsgError(QWidget* AHND, const QString& ACaption, const QString& AText,
                 const QString& ADetail) {
    UF_AskUi({TUiRequest::Error, ACaption, AText, ADetail}, AHND);
}

void UP_MsgFailure(QWidget* AHND, const QString& ACaption, TFailure AKind, const QString& ADetail) {
    // Only Save picks C_SaveErrText; every other kind, Data included, gets C_DbErrText.
    UP_MsgError(AHND, ACaption, AKind == TFailure::Save ? C_SaveErrText : C_DbErrText, ADetail);
}

// The real box returns C_IdYes, C_IdNo or C_IdCancel; with no handler and
// LARKSPUR_HEADLESS_ANSWERS set, the answer is C_IdCancel when AWithCancel, else C_IdNo.
int UF_MsgYesNo(QWidget* AHND, const QString& ACaption, const QString& AText, bool AWithCancel) {
    TUiRequest r{TUiRequest::YesNo, ACaption, AText};
    r.withCancel = AWithCancel;
    return UF_AskUi(r, AHND).code;
}

namespace {
// The one wait label of the process, created by the first UP_ShowWait and reused by later calls;
// hiding it never deletes it.
QLabel* g_wait = nullptr;
}

void UP_ShowWait(const QString& AText) {
    if (!g_wait) {
        g_wait = new QLabel;
        g_wait->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // Set on every call; setting window flags hides a widget, so the show() below is needed each
    // time.
    g_wait->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    QFont f = UF_Font(QStringLiteral("굴림"), 9);
    f.setBold(true);
    g_wait->setFont(f);
    g_wait->setStyleSheet(QStringLiteral(
        "QLabel { color: #0080C0; background: #EFFEF4; border: 1px solid #0080C0; }"));
    QString text = QStringLiteral("    ") + AText + QStringLiteral("....");
    g_wait->setText(text);
    // The width is the text's advance in the bold font plus 120 pixels of margin; the height is
    // fixed at 32.
    g_wait->setFixedSize(QFontMetrics(f).horizontalAdvance(text) + 120, 32);
    // Centred on the active window, else on the primary screen's available area, else on a fixed
    // 1024 by 768 area when no screen is reported.
    QWidget* main = QApplication::activeWindow();
    QRect area = main ? main->geometry()
                      : (QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768));
    g_wait->move(area.center() - g_wait->rect().center());
    g_wait->show();
    g_wait->repaint();
    // Paints the label now and lets pending non-input events run, so it appears before the
    // caller's long operation blocks the event loop; user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UP_HideWait() {
    if (g_wait) g_wait->hide();
}

bool UF_WaitVisible() {
    return g_wait && g_wait->isVisible();
}

uint8_t UF_RotateByte(uint8_t AByte, bool ALeft, int ACount) {
    // A count outside 1 to 7 leaves the byte as it is. Example: 0x81 rotated left by 1 is (0x102 |
    // 0x01) cut to 8 bits, which is 0x03.
    if (ACount < 1 || ACount > 7) return AByte;
    unsigned b = AByte;
    return uint8_t(ALeft ? (b << ACount) | (b >> (8 - ACount))
                         : (b >> ACount) | (b << (8 - ACount)));
}

namespace {
QByteArray rotateAll(QByteArray data, bool left) {
    // The count depends only on the length and lies in 1 to 7, and rotation keeps the length, so
    // unscrambling derives the same count. Example: 10 bytes give 10 % 7 + 1 = 4.
    const int k = int(data.size() % 7) + 1;
    for (char& c : data)
        c = char(UF_RotateByte(uint8_t(c), left, k));
    return data;
}
} // namespace

QByteArray UF_Scramble(const QString& AText) {
    // Empty text gives empty bytes, and UF_Unscramble maps empty bytes back to empty text.
    if (AText.isEmpty()) return {};
    return rotateAll(Cp949::encode(AText), true);
}

QString UF_Unscramble(const QByteArray& AData) {
    if (AData.isEmpty()) return {};
    return Cp949::decode(rotateAll(AData, false));
}

QString UF_StrToHex(const QByteArray& AData) {
    return QString::fromLatin1(AData.toHex().toUpper());
}

QByteArray UF_HexToStr(const QString& AText) {
    QByteArray out;
    // Two characters are read per byte; an odd final character is not read.
    const qsizetype n = AText.size() / 2;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        const int v = AText.mid(2 * i, 2).toInt(&ok, 16);
        // A pair starting with a sign is refused even when the number parse accepts it, so only
        // two hex digits make a byte.
        if (!ok || AText.at(2 * i) == u'+' || AText.at(2 * i) == u'-')
            throw std::invalid_argument(QStringLiteral("'%1' is not a valid hexadecimal value")
                                            .arg(AText.mid(2 * i, 2))
                                            .toStdString());
        out.append(char(v));
    }
    return out;
}

// The stored form is upper-case hex of the scrambled bytes, two characters per byte; a stored
// value that is not hex makes UF_DecodeSecret throw std::invalid_argument from UF_HexToStr.
QString UF_EncodeSecret(const QString& APlain) {
    return UF_StrToHex(UF_Scramble(APlain));
}
QString UF_DecodeSecret(const QString& AStored) {
    return UF_Unscramble(UF_HexToStr(AStored));
}

QString UF_FormatVersion(int AMajor, int AMinor, int ARelease, int ABuild) {
    QString v = QStringLiteral("%1.%2.%3").arg(AMajor).arg(AMinor).arg(ARelease);
    if (ABuild != 0) v += QStringLiteral(".%1").arg(ABuild);
    return v;
}

QString UF_GetVersion() {
    return UF_FormatVersion(LARK_VERSION_MAJOR, LARK_VERSION_MINOR, LARK_VERSION_PATCH,
                            LARK_VERSION_BUILD);
}

bool UF_InputBox(QWidget* AOwner, const QString& ACaption, const QString& APrompt, QString& AText) {
    // With a handler or headless answers, the request carries the prompt as text and the current
    // value as detail; a headless answer is never accepted, so the call returns false and AText is
    // kept.
    if (UF_HasUiHandler() || qEnvironmentVariableIsSet("LARKSPUR_HEADLESS_ANSWERS")) {
        TUiRequest r{TUiRequest::Input, ACaption, APrompt, AText};
        TUiAnswer a = UF_AskUi(r, AOwner);
        if (!a.accepted) return false;
        // Cut to 30 characters, the same limit that the real dialog's edit enforces.
        AText = a.text.left(30);
        return true;
    }
    // Real dialog: it returns false on cancel or close and leaves AText unchanged.
    QDialog dlg(AOwner);
    dlg.setWindowTitle(ACaption);
    dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
    dlg.setFixedSize(282, 124);
    auto* label = new QLabel(APrompt, &dlg);
    label->move(8, 12);
    auto* ed = new QLineEdit(AText, &dlg);
    ed->setGeometry(8, 32, 257, 21);
    ed->setMaxLength(30);
    ed->selectAll();
    auto* ok = new QPushButton(QStringLiteral("확인"), &dlg);
    ok->setGeometry(112, 64, 73, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("취소(&X)"), &dlg);
    cancel->setGeometry(192, 64, 73, 25);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    // Centred on the owner only when there is one; otherwise Qt places it.
    if (AOwner) dlg.move(AOwner->geometry().center() - dlg.rect().center());
    if (dlg.exec() != QDialog::Accepted) return false;
    AText = ed->text();
    return true;
}

QString UF_ValidFileName(const QString& AText) {
    // The characters Windows forbids in file names; they are dropped, not replaced, so "a:b?.txt"
    // becomes "ab.txt".
    static const QString bad = QStringLiteral("\"*/:<>?\\|");
    QString out;
    out.reserve(AText.size());
    for (QChar c : AText)
        if (!bad.contains(c)) out.append(c);
    return out;
}

QColor UF_IntToColor(qint64 AValue) {
    // Only the low 32 bits are kept, and of them the low three bytes: 0x563412 gives red 0x12,
    // green 0x34 and blue 0x56, and the top byte is ignored.
    const quint32 v = quint32(AValue);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int UF_ColorToInt(const QColor& AColor) {
    // Inverse of UF_IntToColor with alpha dropped: (0x12, 0x34, 0x56) gives 0x563412.
    return AColor.red() | (AColor.green() << 8) | (AColor.blue() << 16);
}

void UP_InitFonts() {
    // NanumGothic's digits are of equal width and its zero is plain; the
    // coding face marks its zero, which reads badly in dates and amounts
    QFont::insertSubstitutions(QStringLiteral("굴림체"), {QStringLiteral("NanumGothic"),
                                                          QStringLiteral("NanumGothicCoding")});
    QFont::insertSubstitutions(QStringLiteral("굴림"), {QStringLiteral("NanumGothic"),
                                                        QStringLiteral("NanumGothicCoding")});
}

QString UF_FontFamily(const QString& AFamily) {
    // Holds the result for each family asked for and is never refreshed, so a font installed or a
    // substitution added after the first lookup is not seen.
    static QHash<QString, QString> resolved;
    if (auto it = resolved.constFind(AFamily); it != resolved.cend()) return *it;
    QString family = AFamily;
    // If neither the family nor any substitute is installed, the asked name itself is cached and
    // returned.
    if (!QFontDatabase::hasFamily(AFamily))
        for (const QString& s : QFont::substitutes(AFamily))
            if (QFontDatabase::hasFamily(s)) {
                family = s;
                break;
            }
    resolved.insert(AFamily, family);
    return family;
}

QFont UF_Font(const QString& AFamily, int APointSize, int AWeight) {
    return QFont(UF_FontFamily(AFamily), APointSize, AWeight);
}

QString UF_StoredText(const QString& AEditorText) {
    QString s = AEditorText;
    // All CRs are dropped first so that text which already has CR LF does not become CR CR LF:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    s.remove(u'\r');
    return s.replace(u'\n', QStringLiteral("\r\n"));
}

QString UF_EditorText(const QString& AStoredText) {
    QString s = AStoredText;
    // Only CR LF pairs turn into LF; a lone CR is left as it is.
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
