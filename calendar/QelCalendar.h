#pragma once
#include "calendar/QelCalendarRules.h"
#include "calendar/QelLunar.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QVector>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

// What one day cell shows.
struct TQelData {
    QColor BGColor;
    bool OffDay = false;
    bool Today = false;
    bool Marking1 = false; // diary entries
    bool Marking2 = false; // cash-book entries
    bool Marking3 = false; // bill payments
    QString Text1;         // solar anniversaries
    QString Text2;         // lunar anniversaries
    QString Text3;         // the day's schedule
    bool operator==(const TQelData&) const = default;
    // A cleared day on the background AColor.
    static TQelData Cleared(const QColor& AColor) {
        TQelData d;
        d.BGColor = AColor;
        return d;
    }
};
using TQelText = std::array<TQelData, 42>;

// What painting one cell draws, worked out before any pixel is touched.
struct TQelCellPlan {
    struct TText {
        QString Text;
        QPoint Pos; // top left of the text
        QColor Color;
        int Style = 0;      // TQelFontStyle bits
        bool Block = false; // a line of the text blocks, drawn within BlockClip
    };
    QRect Rect;
    QColor Back;
    std::optional<QColor> Frame; // outline of a header cell
    QVector<TText> Texts;
    QVector<QPair<int, QPoint>> Bitmaps; // marker 1..3 and its top left
    QRect BlockClip;
    QColor LineColor;
    QVector<QLine> Lines; // end points excluded
};

// The month grid: a header row of weekday names over six weeks of day cells,
// Sunday first. It holds what each day shows but never reads the database.
class TQelCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TQelCalendar(QWidget* AOwner = nullptr);
    ~TQelCalendar() override;

    virtual TQelData GetData(const QDate& ADate) const;
    virtual void GoToDate(const QDate& ADate);
    virtual void SetData(const QDate& ADate, const TQelData& AData);
    virtual void SetText(const QDate& ADate, const QString& AText1, const QString& AText2,
                         const QString& AText3, bool AToday, bool AOffDay, bool AMarking1,
                         bool AMarking2, bool AMarking3, const QColor& AColor);
    virtual void UpdateCalendar();
    void ClearText();

    // Cells 0..41; outside them reading gives an empty record and writing does nothing.
    TQelData Data(int AIndex) const;
    void SetData(int AIndex, const TQelData& AData);
    QString CellText(int ACol, int ARow) const { return UF_CellText(FStartDate, ACol, ARow); }

    int Year() const { return FYear; }
    void SetYear(int AValue);
    int Month() const { return FMonth; }
    void SetMonth(int AValue);
    QDate StartDate() const { return FStartDate; }
    QDate EndDate() const { return FEndDate; }
    int StartPos() const { return FStartPos; }
    int EndPos() const { return FEndPos; }
    QDate CalendarDate() const { return FDate; }
    TQelLunar* Lunar() const { return FLunar.get(); }

    QPixmap Bitmap1() const { return FBitmaps[0]; }
    QPixmap Bitmap2() const { return FBitmaps[1]; }
    QPixmap Bitmap3() const { return FBitmaps[2]; }
    void SetBitmap1(const QPixmap& AValue) { UP_SetBitmap(0, AValue); }
    void SetBitmap2(const QPixmap& AValue) { UP_SetBitmap(1, AValue); }
    void SetBitmap3(const QPixmap& AValue) { UP_SetBitmap(2, AValue); }

    int FixedHeight() const { return FFixedHeight; }
    void SetFixedHeight(int AValue);
    QColor FocusedColor() const { return FFocusedColor; }
    void SetFocusedColor(const QColor& AValue) { UP_Set(FFocusedColor, AValue); }
    QColor InvalidColor() const { return FInvalidColor; }
    void SetInvalidColor(const QColor& AValue) { UP_Set(FInvalidColor, AValue); }
    QColor LineColor() const { return FLineColor; }
    void SetLineColor(const QColor& AValue) { UP_Set(FLineColor, AValue); }
    QColor SatColor() const { return FSatColor; }
    void SetSatColor(const QColor& AValue) { UP_Set(FSatColor, AValue); }
    QColor SunColor() const { return FSunColor; }
    void SetSunColor(const QColor& AValue) { UP_Set(FSunColor, AValue); }
    bool TodayFlag() const { return FTodayFlag; }
    void SetTodayFlag(bool AValue) { UP_Set(FTodayFlag, AValue); }
    bool UseFontStyle() const { return FUseFontStyle; }
    void SetUseFontStyle(bool AValue) { UP_Set(FUseFontStyle, AValue); }
    bool VisibleLunar() const { return FVisibleLunar; }
    void SetVisibleLunar(bool AValue) { UP_Set(FVisibleLunar, AValue); }
    // Default day background and the frame of header cells.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& AValue) { UP_Set(FColor, AValue); }
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor& AValue) { UP_Set(FFixedColor, AValue); }
    // Colour of all text; the widget's font gives name, size and style.
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& AValue) { UP_Set(FFontColor, AValue); }

    // Current cell of the grid (row 0 is the header and is never current).
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    QRect CellRect(int ACol, int ARow) const;
    int ColWidth(int ACol) const { return UF_Sizes().ColWidths[size_t(ACol)]; }
    int RowHeight(int ARow) const { return UF_Sizes().RowHeights[size_t(ARow)]; }

    TQelCellPlan PlanCell(int ACol, int ARow, const QRect& ARect, bool ASelected) const;
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, bool ASelected) const;

signals:
    // The current cell changed by mouse or keyboard, or a day was clicked;
    // CalendarDate already names the new day.
    void OnClick();
    void OnDblClick();
    // Before the grid moves: set AKey to 0 to keep it from handling the key.
    void OnKeyDown(int& AKey, Qt::KeyboardModifiers AShift);
    // A key that gives a character (Enter gives '\r'); set AKey to 0 to swallow it.
    void OnKeyPress(QChar& AKey);
    void OnEnter();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    virtual void Click();

private:
    template <class T> void UP_Set(T& AField, const T& AValue) {
        if (AField == AValue) return;
        AField = AValue;
        update();
    }
    void UP_SetBitmap(int AIndex, const QPixmap& AValue);
    void setRange(); // the date range of FYear/FMonth, nothing else
    void CalcDateRange();
    int GetLunarDate(const QDate& ADate) const;
    void UP_MoveTo(int ACol, int ARow, bool AClick);
    void UP_UpdateCell(int AIndex);
    const TQelSizes& UF_Sizes() const;
    QPoint UF_CellAt(const QPoint& APos) const;
    const QFont& UF_Font(int AStyle) const;
    const QFontMetrics& UF_Metrics(int AStyle) const;
    int UF_BaseStyle() const;
    int UF_FontPixels() const;
    const QStaticText& UF_StaticText(const QString& AText, int AStyle) const;
    void UP_FontChanged();

    int FYear = 0, FMonth = 0;
    QDate FStartDate, FEndDate, FDate;
    int FStartPos = 0, FEndPos = 0;
    TQelText FData;
    std::unique_ptr<TQelLunar> FLunar;
    std::array<QPixmap, 3> FBitmaps;
    int FFixedHeight = 20;
    QColor FFocusedColor, FInvalidColor, FLineColor, FSatColor, FSunColor;
    bool FTodayFlag = true;
    bool FUseFontStyle = true;
    bool FVisibleLunar = false;
    QColor FColor, FFixedColor, FFontColor;
    int FCol = 0, FRow = 1;
    // Cell sizes follow the widget's size and FixedHeight.
    mutable TQelSizes FSizes;
    mutable QSize FSizedFor{-1, -1};
    // Fonts and metrics per style, rebuilt when the widget's font changes.
    mutable std::array<std::optional<QFont>, 16> FFonts;
    mutable std::array<std::optional<QFontMetrics>, 16> FMetrics;
    mutable int FFontPixels = -1;
    // Laid-out texts per style: a repaint draws the same few hundred texts again.
    mutable std::array<QHash<QString, QStaticText>, 16> FTextCache;
};
