#pragma once
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;

// Writes a document as RTF: a font and a colour table collected on the way,
// and per paragraph only the formatting that changed.
class TRtfWriter {
public:
    explicit TRtfWriter(const QTextDocument* ADoc) : doc_(ADoc) {}
    QByteArray write();

private:
    struct TRun {
        int font = 0, halfPoints = 24, fg = 0, bg = 0;
        bool bold = false, italic = false, underline = false, strike = false, hidden = false;
        bool operator==(const TRun&) const = default;
    };
    struct TPara {
        int align = 0, left = 0, right = 0, first = 0, before = 0, after = 0;
        bool operator==(const TPara&) const = default;
    };

    void block(const QTextBlock& ABlock);
    const TRun& runOf(int AIndex, const QTextCharFormat& AFormat);
    TRun makeRun(const QTextCharFormat& AFormat);
    TPara paraOf(const QTextBlock& ABlock) const;
    void writeRun(const TRun& ARun);
    void writePara(const TPara& APara);
    void word(const char* AWord);
    void word(const char* AWord, int AParam);
    int fontIndex(const QString& AFamily);
    int colorIndex(const QColor& AColor);
    QByteArray header() const;

    const QTextDocument* doc_;
    QByteArray body_;
    bool delimit_ = false; // the last thing written was a control word
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
    std::vector<std::optional<TRun>> runs_; // by character format index
    std::optional<TRun> run_;
    std::optional<TPara> para_;
};
