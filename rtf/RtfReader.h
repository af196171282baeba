#pragma once
#include "rtf/RtfKeywords.h"
#include "rtf/RtfLexer.h"
#include "rtf/RtfPicture.h"
#include "rtf/RtfTables.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <functional>
#include <vector>

// Reads RTF into a document at a cursor: keeps the group state (destination,
// character and paragraph formatting, \uc) and turns text, paragraphs and
// pictures into runs, blocks and images.
class TRtfReader {
public:
    // AOwnsBlock: the cursor's block is new and takes the RTF's paragraph
    // formatting even when the RTF ends without a paragraph mark.
    TRtfReader(QTextCursor& ACursor, bool AOwnsBlock);
    // False when ARtf is not RTF or the progress stopped the reading.
    bool read(const QByteArray& ARtf);
    void setProgress(const std::function<bool(qsizetype, qsizetype)>& AProgress) {
        progress_ = AProgress;
    }
    // What could not be read, for the user; empty when all was read.
    QString warning() const;

private:
    enum class TDest : quint8 { Text, FontTable, ColorTable, Picture, Skip };
    struct TChar {
        int font = -1; // -1: the default font
        int halfPoints = 24;
        int fg = 0, bg = 0; // colour table indexes, 0 for none
        int styles = 0;     // TRtfStyle bits
        bool operator==(const TChar&) const = default;
        friend size_t qHash(const TChar& AChar, size_t ASeed = 0) {
            return qHashMulti(ASeed, AChar.font, AChar.halfPoints, AChar.fg, AChar.bg,
                              AChar.styles);
        }
    };
    // Associated properties of one run kind: font and size when given,
    // style bits switched on and off.
    struct TAssoc {
        int font = -1;
        int halfPoints = 0;
        int on = 0, off = 0;
        bool operator==(const TAssoc&) const = default;
    };
    struct TPara {
        int align = kRtfLeft;
        int twips[5] = {}; // by TRtfIndent
    };
    struct TGroup {
        TChar chr;
        TPara para;
        int uc = 1;
        TDest dest = TDest::Text;
        TDest uprDest = TDest::Text; // where the \ud part of an \upr goes
        bool inUpr = false;
        int kind = kRtfNoKind; // the run kind \a.. words go to
        TAssoc assoc[3];       // by TRtfRunKind
        bool hasAssoc = false;
    };

    TGroup& top() { return groups_.back(); }
    void pushGroup();
    void popGroup();
    void token(const TRtfToken& AToken);
    void symbol(char ASymbol);
    void word(const TRtfToken& AToken, bool AStarred);
    bool destinationWord(const TRtfKeyword& AKey, bool AStarred);
    void tableWord(const TRtfKeyword& AKey, int AParam);
    void textWord(const TRtfKeyword& AKey, const TRtfToken& AToken);
    void text(std::string_view ABytes);
    void byte(char AByte);
    void unit(char16_t AUnit);
    void flushBytes();
    QString decode(const QByteArray& ABytes) const;
    void emitText(QStringView AText);
    void emitRun(QStringView AText, const TChar& AChar);
    TChar effective(const TGroup& AGroup, int AKind) const;
    void flushRun();
    void paragraph();
    void startParagraph();
    void applyPara(const TPara& APara);
    void finishPicture();
    QTextCharFormat charFormat(const TChar& AChar);

    QTextCursor& cursor_;
    std::vector<TGroup> groups_;
    int overflow_ = 0; // groups nested deeper than we keep state for
    bool starred_ = false;
    int skip_ = 0; // \uN fallback bytes still to skip
    int docCodePage_ = 1252;
    int deff_ = 0;
    TRtfTables tables_;
    TRtfPicture picture_;
    QByteArray bytes_; // text bytes not yet decoded
    QString run_;      // decoded text not yet in the document
    TChar runChar_;
    QHash<TChar, QTextCharFormat> formats_;
    int formatsVersion_ = -1; // of the tables the formats were made from
    bool pendingPar_ = false;
    bool ownsBlock_;
    bool blockHasText_ = false;
    TPara blockPara_;
    bool truncated_ = false;
    int unsupportedPictures_ = 0;
    int damagedPictures_ = 0;
    std::function<bool(qsizetype, qsizetype)> progress_;
};
