#pragma once
#include "core/PopupDlg.h"
#include "core/platform/Desktop.h"

#include <functional>

#include <QImage>
#include <QList>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TColorBox;
class TQelCalendar;
class TIniFile;

// The stored settings of the wallpaper calendar (user.ini, "TdlgSetWallSize").
struct TWallSettings {
    int Top = 0, Left = 0, Height = 732, Width = 1024;
    bool Maximized = false;
    int BGColor = 0;          // black
    int FontColor = 16777215; // white
    int FontSize = 16;        // points
    static TWallSettings UF_Read(const TIniFile& AIni);
};

// The title sizes offered, in points.
const QList<int>& UF_WallFontSizes();

using TWallpaperSetter = std::function<TWallpaperResult(const QString&)>;

// The month calendar with all its day texts as one picture: a settings
// window, and the render surface of the desktop wallpaper and of the
// calendar print. What it shows is what the picture holds.
class TdlgSetWallSize : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgSetWallSize(QWidget* AParent = nullptr);

    bool r_IsMaximized = false;

    QFrame* PMain;
    QLabel* lbTitle;
    QFrame* Panel1;
    TQelCalendar* qelCalCont;
    QGroupBox* GBoxSetup;
    TColorBox *cbxBGColor, *cbxFontColor;
    QComboBox* cbxFontSize;
    QPushButton *btnOK, *btnCancel;

    void btnOKClick();

    QColor FormColor() const { return u_Color; }
    void SetFormColor(const QColor& AColor);
    void SetTitleColor(const QColor& AColor);
    void SetTitleSize(int APoints);
    // The 20-pixel margins around the title and the calendar (the print).
    void SetMargins(bool AOn);
    // Copies the marker pictures, colours, header height and font of ABoard.
    void UP_CopyLook(const TQelCalendar* ABoard);
    // Copies the shown month of ABoard with its day records (today never
    // emphasised) and its selected day; the title names the month.
    void UP_CopyMonth(const TQelCalendar* ABoard);
    // The picture of the window at its client size (render surface use).
    QImage UF_Picture();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void UP_Arrange();
    void UP_ApplyColors();
    bool u_Margins = false;
    QColor u_Color;
    QColor u_TitleColor;
};

// The wallpaper picture of the month ABoard shows, under the stored
// settings: the client size, or with "Maximized" the whole screen with the
// calendar over its work area.
QImage UF_WallPicture(const TQelCalendar* ABoard);
// The picture of the calendar print: 1754 x 1240 on white with margins.
QImage UF_WallPrintPicture(const TQelCalendar* ABoard);
// The board's wallpaper command: asks, writes G_AppPath + "wallpaper.bmp"
// and sets it on the desktop; a failure is shown. True when the file was written.
// ASetter puts the written file on the desktop.
bool UP_SetWallpaper(QWidget* AOwner, const TQelCalendar* ABoard,
                     const TWallpaperSetter& ASetter = UF_SetWallpaper);
// The settings use: the window shown modally with the board's look.
void UP_WallSettings(QWidget* AOwner, const TQelCalendar* ABoard);
