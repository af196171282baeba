#pragma once
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

// The font and colour tables of an RTF document, filled entry by entry as
// the reader meets them.
class TRtfTables {
public:
    // Entries beyond these are dropped: text in them takes the default font
    // or colour, and hostile tables cannot grow without bound.
    static constexpr qsizetype kMaxFonts = 1024;
    static constexpr qsizetype kMaxColors = 1024;

    // Fonts: \fN starts an entry, \fcharsetN or \cpgN gives its code page,
    // its name is text up to a semicolon or the end of its group.
    void startFont(int AIndex);
    void setCharset(int ACharset);
    void setCodePage(int ACodePage);
    void addToName(QStringView AText) { name_ += AText; }
    void endFont();
    int fontEntry() const { return entry_; }

    // Colours: \red \green \blue, then a semicolon; an entry without them
    // is "auto".
    void startColors();
    void setColorPart(int APart, int AValue);
    void endColor();
    bool colorPending() const { return rgb_[0] >= 0 || rgb_[1] >= 0 || rgb_[2] >= 0; }

    QString family(int AFont) const { return fonts_.value(AFont).name; }
    // 0: none given, the document's code page applies
    int codePage(int AFont) const { return fonts_.value(AFont).codePage; }
    QColor color(int AIndex) const { return colors_.value(AIndex); }
    // Changes with every entry, so that formats made from the tables can
    // be kept until then.
    int version() const { return version_; }

private:
    struct TFont {
        QString name;
        int codePage = 0;
    };
    QHash<int, TFont> fonts_;
    int entry_ = -1;
    QString name_;
    QList<QColor> colors_;
    int rgb_[3] = {-1, -1, -1};
    int version_ = 0;
};
