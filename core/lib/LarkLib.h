#pragma once
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

class QWidget;

// Process-wide values, filled by the data module at creation.
extern QString G_AppTitle;
// The application title: G_AppTitle, and once the main window exists its
// caption with the program folder, so reports tell two installations apart.
extern QString G_ApplicationTitle;
extern QString G_Edition;
extern QString G_AppPath; // program folder with a trailing '/'
extern QString G_ImgPath; // G_AppPath + "data/img/"

// User display settings (read from user.ini by the main window).
extern bool G_AlertFin;
extern bool G_AlertBackup;
extern int G_MonthSchSize;
extern int G_WeekSchSize;
extern QString G_FontName;
extern int G_FontSize;

// Fixed palette.
extern const QColor G_ClrWindow;
extern const QColor G_ClrText;
extern const QColor G_ClrButton;
extern const QColor G_ClrBorder;
extern const QColor G_ClrFocused;
extern const QColor G_ClrHot;
extern const QColor G_ClrDisabledText;
extern const QColor G_ClrTitle;
extern const QColor G_ClrFooter;
extern const QColor G_ClrMain;
extern const QColor G_ClrSelected;
extern const QColor G_ClrSelectedText;

// The two texts of the report of a failed operation (UP_MsgFailure).
inline const QString C_SaveErrText = QStringLiteral("처리도중 오류가 발생하였습니다!");
inline const QString C_DbErrText = QStringLiteral("처리 도중 오류가 발생하였습니다!");

// Asked when closing a window whose changes could not be saved.
inline const QString C_CloseUnsavedText =
    QStringLiteral("변경된 내용을 저장하지 못했습니다!\r\n저장하지 않고 닫으시겠습니까?");

// Message text of every long operation.
inline const QString C_WaitText = QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!");

// Answers of UF_MsgYesNo and the message boxes.
inline constexpr int C_IdOk = 1, C_IdCancel = 2, C_IdYes = 6, C_IdNo = 7;

// Message routines; AHND is the owner window (may be null).
void UP_MsgInfo(QWidget* AHND, const QString& ACaption, const QString& AText);
void UP_MsgError(QWidget* AHND, const QString& ACaption, const QString& AText,
                 const QString& ADetail = QString());
// The one report of a failed operation, an error box with ADetail beside
// the text: Save for a window's save or command (the detail is the error's
// message), Data for an operation of a data module (the detail is the error's
// number, CR LF and its message).
enum class TFailure { Save, Data };
void UP_MsgFailure(QWidget* AHND, const QString& ACaption, TFailure AKind, const QString& ADetail);
int UF_MsgYesNo(QWidget* AHND, const QString& ACaption, const QString& AText, bool AWithCancel);
void UP_ShowWait(const QString& AText);
void UP_HideWait();
bool UF_WaitVisible(); // for tests

// Scrambler and its hex transport form, over the code page 949 bytes of a text.
uint8_t UF_RotateByte(uint8_t AByte, bool ALeft, int ACount);
QByteArray UF_Scramble(const QString& AText);
QString UF_Unscramble(const QByteArray& AData);
QString UF_StrToHex(const QByteArray& AData);
// Throws std::invalid_argument on a pair that is not hexadecimal.
QByteArray UF_HexToStr(const QString& AText);
// Shorthands for the stored form of secrets.
QString UF_EncodeSecret(const QString& APlain);
QString UF_DecodeSecret(const QString& AStored);

// Version of the running program: major.minor.release[.build].
QString UF_GetVersion();
QString UF_FormatVersion(int AMajor, int AMinor, int ARelease, int ABuild);

bool UF_InputBox(QWidget* AOwner, const QString& ACaption, const QString& APrompt, QString& AText);
QString UF_ValidFileName(const QString& AText);

// Colour values as the data stores them: red in the lowest byte.
QColor UF_IntToColor(qint64 AValue);
int UF_ColorToInt(const QColor& AColor);

// Multi-line texts are stored with CR LF; editors work with LF.
QString UF_StoredText(const QString& AEditorText);
QString UF_EditorText(const QString& AStoredText);

// Substitutes the Korean font family names the windows use with installed fonts.
void UP_InitFonts();
// The family Qt should load for AFamily: itself when it is installed, else its
// first installed substitute (UP_InitFonts). Asking Qt for a family that is
// not installed makes it search the whole font list for fallbacks first.
QString UF_FontFamily(const QString& AFamily);
// QFont of that family, resolved as above.
QFont UF_Font(const QString& AFamily, int APointSize = -1, int AWeight = -1);
