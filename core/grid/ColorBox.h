#pragma once
#include "core/lib/IniFile.h"

#include <QComboBox>
#include <QIcon>
#include <QList>

// The colours a TColorBox offers after the user's own ones.
enum class TColorSet {
    X11,   // the X11 named colours, greys first, then by hue from light to dark
    Html16 // the sixteen HTML 4 colours
};

// The colours of a set in list order, as colour values (red in the lowest byte).
QList<int> UF_ColorSet(TColorSet ASet);
// The 64-pixel swatch the drop-down shows for a colour value.
QIcon UF_ColorSwatch(int AValue);

// A colour drop-down: the custom colours first, then the set, then
// "다른 색상..." which asks the system colour dialog for any other colour.
// Values are colour values with red in the lowest byte; white is the default
// and is described as "-". The mouse wheel never changes the value.
class TColorBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int C_White = 16777215;

    explicit TColorBox(QWidget* AParent = nullptr, TColorSet ASet = TColorSet::X11);

    // Rebuilds the list with these colours on top, keeping the value.
    void SetCustomColors(const QList<int>& AColors);
    int ColorValue() const { return u_Value; }
    // A colour that is not in the list is added before "다른 색상...".
    void SetColorValue(int AValue);
    void SetShowHex(bool AOn);
    bool PopupOpen() const { return u_PopupOpen; }
    // True while the system colour dialog is up (an item editor must stay open).
    bool InColorDialog() const { return u_InDialog; }
    int OtherIndex() const { return count() - 1; }

signals:
    // The user chose another colour.
    void ColorChanged(int AValue);
    void PopupVisibleChanged(bool AOpen);

protected:
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;

private:
    void rebuild();
    void addColor(int AValue, int AAt);
    void choose(int AIndex);
    void chooseOther();

    TColorSet u_Set;
    QList<int> u_Custom;
    int u_Value = C_White;
    bool u_ShowHex = false;
    bool u_PopupOpen = false;
    bool u_InDialog = false;
};

// "CustomColors" of user.ini: Color1 … ColorN in order, white entries dropped.
QList<int> UF_ReadCustomColors(const QString& AIniFile = UF_UserIniPath());
// Replaces the stored list with Count and Color1 … ColorN. An empty list
// writes nothing, so the stored list stays. False when the file could not be
// written.
bool UF_WriteCustomColors(const QList<int>& AColors, const QString& AIniFile = UF_UserIniPath());
