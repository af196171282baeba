#include "rtf/RtfReader.h"

#include "rtf/Rtf.h"
#include "rtf/RtfCodePage.h"

#include <QTextBlockFormat>

#include <algorithm>

namespace {

// Deeper nesting than any real file has is read with the state of the
// deepest group kept, so hostile input cannot use up memory.
constexpr size_t kMaxDepth = 1000;
constexpr int kMaxTwips = 31680;
constexpr double kTwipsPerPixel = 15.0; // Qt lays text out at 96 dots per inch
// Formats kept for reuse; more distinct ones than this start the cache over.
constexpr qsizetype kMaxFormats = 4096;
// Qt hashes a format's font families (a string list) to one value, so that
// formats differing only in family all collide and each new one is compared
// with all the others. A property of the family's own hash keeps them apart.
constexpr int kFamilyKey = QTextFormat::UserProperty + 0x5246;

bool isAscii(const QByteArray& ABytes) {
    return std::all_of(ABytes.begin(), ABytes.end(), [](char c) { return quint8(c) < 0x80; });
}

// The run kind of a character, for associated properties: Hangul and Han
// (and their punctuation and full-width forms) are double-byte.
int kindOf(char16_t AUnit) {
    if (AUnit < 0x80) return kRtfLoch;
    if ((AUnit >= 0x1100 && AUnit <= 0x11FF) || (AUnit >= 0x2E80 && AUnit <= 0x9FFF) ||
        (AUnit >= 0xA960 && AUnit <= 0xA97F) || (AUnit >= 0xAC00 && AUnit <= 0xD7FF) ||
        (AUnit >= 0xF900 && AUnit <= 0xFAFF) || (AUnit >= 0xFE30 && AUnit <= 0xFE4F) ||
        (AUnit >= 0xFF00 && AUnit <= 0xFFEF))
        return kRtfDbch;
    return kRtfHich;
}

} // namespace

TRtfReader::TRtfReader(QTextCursor& ACursor, bool AOwnsBlock)
    : cursor_(ACursor), ownsBlock_(AOwnsBlock) {}

bool TRtfReader::read(const QByteArray& ARtf) {
    if (!UF_LooksLikeRtf(ARtf)) return false;
    TRtfLexer lexer(std::string_view(ARtf.constData(), size_t(ARtf.size())));
    bool closed = false;
    bool stopped = false;
    unsigned tokens = 0;
    for (TRtfToken t = lexer.next(); t.kind != TRtfToken::End; t = lexer.next()) {
        if (progress_ && ++tokens % 8192 == 0 &&
            !progress_(static_cast<qsizetype>(lexer.offset()), ARtf.size())) {
            stopped = true;
            break;
        }
        if (t.kind == TRtfToken::GroupOpen) {
            pushGroup();
        } else if (t.kind == TRtfToken::GroupClose) {
            popGroup();
            // what follows the outermost group is not part of the document
            if (groups_.empty()) {
                closed = true;
                break;
            }
        } else if (!groups_.empty()) {
            token(t);
        }
    }
    truncated_ = !closed && !stopped;
    flushBytes();
    flushRun();
    if (ownsBlock_ && blockHasText_ && !pendingPar_) applyPara(blockPara_);
    return !stopped;
}

QString TRtfReader::warning() const {
    QStringList lines;
    if (truncated_)
        lines << QStringLiteral("RTF 자료가 중간에 끊겨 있어 읽을 수 있는 곳까지만 보여 줍니다.");
    if (damagedPictures_ > 0)
        lines << QStringLiteral("손상된 그림 %1개는 보여 줄 수 없습니다.").arg(damagedPictures_);
    if (unsupportedPictures_ > 0)
        lines << QStringLiteral("JPEG, PNG가 아닌 그림 %1개는 보여 줄 수 없습니다.")
                     .arg(unsupportedPictures_);
    return lines.join(u'\n');
}

void TRtfReader::pushGroup() {
    flushBytes();
    skip_ = 0;
    if (groups_.size() >= kMaxDepth) {
        ++overflow_;
        return;
    }
    const TGroup inner = groups_.empty() ? TGroup{} : groups_.back();
    groups_.push_back(inner);
}

void TRtfReader::popGroup() {
    flushBytes();
    skip_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (groups_.empty()) return;
    const TDest closing = top().dest;
    groups_.pop_back();
    const TDest outer = groups_.empty() ? TDest::Skip : top().dest;
    // table entries may end with their group instead of a semicolon
    if (closing == TDest::FontTable) tables_.endFont();
    if (closing == TDest::ColorTable && outer != TDest::ColorTable && tables_.colorPending())
        tables_.endColor();
    if (closing == TDest::Picture && outer != TDest::Picture) finishPicture();
}

void TRtfReader::token(const TRtfToken& AToken) {
    const bool starred = starred_;
    starred_ = false;
    TGroup& g = top();
    if (g.dest == TDest::Skip) {
        if (g.inUpr && AToken.kind == TRtfToken::Word && AToken.text == "ud") g.dest = g.uprDest;
        return;
    }
    if (skip_ > 0) { // the fallback of a \uN: one unit per byte, escape or control word
        if (AToken.kind != TRtfToken::Text) {
            --skip_;
            return;
        }
        const size_t n = std::min(size_t(skip_), AToken.text.size());
        skip_ -= int(n);
        if (n < AToken.text.size()) text(AToken.text.substr(n));
        return;
    }
    switch (AToken.kind) {
    case TRtfToken::Text:
        text(AToken.text);
        break;
    case TRtfToken::Hex:
        byte(char(AToken.ch));
        break;
    case TRtfToken::Binary:
        if (g.dest == TDest::Picture) picture_.addBinary(AToken.text);
        break;
    case TRtfToken::Symbol:
        symbol(char(AToken.ch));
        break;
    case TRtfToken::Word:
        flushBytes();
        word(AToken, starred);
        break;
    default:
        break;
    }
}

void TRtfReader::symbol(char ASymbol) {
    switch (ASymbol) {
    case '\\':
    case '{':
    case '}':
        byte(ASymbol);
        break;
    case '*':
        starred_ = true;
        break;
    case '~':
        unit(0x00A0);
        break;
    case '-':
        unit(0x00AD);
        break;
    case '_':
        unit(0x2011);
        break;
    case '\n':
        flushBytes();
        paragraph();
        break;
    default:
        break;
    }
}

void TRtfReader::word(const TRtfToken& AToken, bool AStarred) {
    const TRtfKeyword key = UF_RtfKeyword(AToken.text);
    if (destinationWord(key, AStarred)) return;
    TGroup& g = top();
    const int n = AToken.param;
    switch (key.kw) {
    case TRtfKw::Uc:
        g.uc = AToken.hasParam ? std::clamp(n, 0, 16) : 1;
        return;
    case TRtfKw::U:
        unit(char16_t(n & 0xFFFF)); // negative for units above 32767
        skip_ = g.uc;
        return;
    default:
        break;
    }
    switch (g.dest) {
    case TDest::FontTable:
    case TDest::ColorTable:
        tableWord(key, n);
        break;
    case TDest::Picture:
        if (key.kw == TRtfKw::Blip) picture_.kind = TRtfPicture::Kind(key.value);
        if (key.kw == TRtfKw::PicGoal) (key.value ? picture_.goalHeight : picture_.goalWidth) = n;
        if (key.kw == TRtfKw::PicScale) (key.value ? picture_.scaleY : picture_.scaleX) = n;
        break;
    case TDest::Text:
        textWord(key, AToken);
        break;
    case TDest::Skip:
        break;
    }
}

// Starts a destination; false for any other word.
bool TRtfReader::destinationWord(const TRtfKeyword& AKey, bool AStarred) {
    TGroup& g = top();
    switch (AKey.kw) {
    case TRtfKw::Unknown:
        if (AStarred) g.dest = TDest::Skip; // a destination we do not know
        return AStarred;
    case TRtfKw::FontTable:
        g.dest = TDest::FontTable;
        return true;
    case TRtfKw::ColorTable:
        g.dest = TDest::ColorTable;
        tables_.startColors();
        return true;
    case TRtfKw::Pict:
        g.dest = TDest::Picture;
        picture_ = TRtfPicture();
        return true;
    case TRtfKw::SkipDest:
        g.dest = TDest::Skip;
        return true;
    case TRtfKw::Upr: // an ANSI text with a Unicode twin in \ud: read the twin
        g.uprDest = g.dest;
        g.dest = TDest::Skip;
        g.inUpr = true;
        return true;
    case TRtfKw::Ud:
    case TRtfKw::ShpPict:
        return true; // their content is read as it comes
    default:
        return false;
    }
}

void TRtfReader::tableWord(const TRtfKeyword& AKey, int AParam) {
    switch (AKey.kw) {
    case TRtfKw::F:
        tables_.startFont(AParam);
        break;
    case TRtfKw::FCharset:
        tables_.setCharset(AParam);
        break;
    case TRtfKw::Cpg:
        tables_.setCodePage(AParam);
        break;
    case TRtfKw::ColorPart:
        tables_.setColorPart(AKey.value, AParam);
        break;
    default:
        break;
    }
}

void TRtfReader::textWord(const TRtfKeyword& AKey, const TRtfToken& AToken) {
    TChar& c = top().chr;
    TPara& p = top().para;
    const int n = AToken.param;
    switch (AKey.kw) {
    case TRtfKw::CodePage:
        docCodePage_ = AKey.value;
        break;
    case TRtfKw::AnsiCpg:
        if (n > 0) docCodePage_ = n;
        break;
    case TRtfKw::Deff:
        deff_ = n;
        break;
    case TRtfKw::Plain:
        c = TChar{};
        for (TAssoc& a : top().assoc)
            a = TAssoc{};
        top().hasAssoc = false;
        break;
    case TRtfKw::RunKind:
        top().kind = AKey.value;
        break;
    case TRtfKw::AStyle:
    case TRtfKw::AUlNone:
    case TRtfKw::AFs:
    case TRtfKw::AF: {
        TGroup& g = top();
        if (g.kind == kRtfNoKind) break; // for right-to-left runs, which we do not tell apart
        TAssoc& a = g.assoc[g.kind];
        g.hasAssoc = true;
        if (AKey.kw == TRtfKw::AF) {
            a.font = n;
        } else if (AKey.kw == TRtfKw::AFs) {
            a.halfPoints = AToken.hasParam ? std::clamp(n, 2, 3276) : 24;
        } else {
            const int bit = AKey.kw == TRtfKw::AUlNone ? kRtfUnderline : AKey.value;
            const bool on = AKey.kw == TRtfKw::AStyle && !(AToken.hasParam && n == 0);
            a.on = on ? a.on | bit : a.on & ~bit;
            a.off = on ? a.off & ~bit : a.off | bit;
        }
        break;
    }
    // a plain word overrides what associated words said before it
    case TRtfKw::F:
        c.font = n;
        for (TAssoc& a : top().assoc)
            a.font = -1;
        break;
    case TRtfKw::Fs:
        c.halfPoints = AToken.hasParam ? std::clamp(n, 2, 3276) : 24;
        for (TAssoc& a : top().assoc)
            a.halfPoints = 0;
        break;
    case TRtfKw::Style:
        if (AToken.hasParam && n == 0)
            c.styles &= ~AKey.value;
        else
            c.styles |= AKey.value;
        for (TAssoc& a : top().assoc)
            a.on &= ~AKey.value, a.off &= ~AKey.value;
        break;
    case TRtfKw::UlNone:
        c.styles &= ~kRtfUnderline;
        for (TAssoc& a : top().assoc)
            a.on &= ~kRtfUnderline, a.off &= ~kRtfUnderline;
        break;
    case TRtfKw::Cf:
        c.fg = std::max(n, 0);
        break;
    case TRtfKw::Bg:
        c.bg = std::max(n, 0);
        break;
    case TRtfKw::Pard:
        p = TPara{};
        break;
    case TRtfKw::Align:
        p.align = AKey.value;
        break;
    case TRtfKw::Indent:
        // spacing is never negative, indents may be
        p.twips[AKey.value] =
            std::clamp(n, AKey.value >= kRtfSpaceBefore ? 0 : -kMaxTwips, kMaxTwips);
        break;
    case TRtfKw::Par:
        paragraph();
        break;
    case TRtfKw::Char:
        unit(char16_t(AKey.value));
        break;
    default:
        break;
    }
}

void TRtfReader::text(std::string_view ABytes) {
    switch (top().dest) {
    case TDest::Text:
        bytes_.append(ABytes.data(), qsizetype(ABytes.size()));
        break;
    case TDest::FontTable:
        for (size_t semi; (semi = ABytes.find(';')) != std::string_view::npos;) {
            bytes_.append(ABytes.data(), qsizetype(semi));
            flushBytes();
            tables_.endFont();
            ABytes.remove_prefix(semi + 1);
        }
        bytes_.append(ABytes.data(), qsizetype(ABytes.size()));
        break;
    case TDest::ColorTable:
        for (const char ch : ABytes)
            if (ch == ';') tables_.endColor();
        break;
    case TDest::Picture:
        picture_.addHex(ABytes);
        break;
    case TDest::Skip:
        break;
    }
}

void TRtfReader::byte(char AByte) {
    if (quint8(AByte) < 0x20 && AByte != '\t') return; // no text in any code page
    const TDest dest = top().dest;
    if (dest == TDest::Text || dest == TDest::FontTable) bytes_.append(AByte);
}

void TRtfReader::unit(char16_t AUnit) {
    flushBytes();
    if ((AUnit < 0x20 && AUnit != u'\t') || AUnit == QChar::ObjectReplacementCharacter ||
        AUnit >= 0xFFFE)
        return;
    const QChar ch(AUnit);
    emitText(QStringView(&ch, 1));
}

void TRtfReader::flushBytes() {
    if (bytes_.isEmpty()) return;
    if (!groups_.empty()) emitText(decode(bytes_));
    bytes_.truncate(0);
}

// Bytes in the code page of their font, else of the document.
QString TRtfReader::decode(const QByteArray& ABytes) const {
    if (isAscii(ABytes)) return QString::fromLatin1(ABytes);
    const TGroup& g = groups_.back();
    int font = g.chr.font >= 0 ? g.chr.font : deff_;
    // bytes after \dbch\af3 are in font 3
    if (g.kind != kRtfNoKind && g.assoc[g.kind].font >= 0) font = g.assoc[g.kind].font;
    if (g.dest == TDest::FontTable) font = tables_.fontEntry();
    const int fontCodePage = tables_.codePage(font);
    // the font's character set decides; only fonts without one take the
    // document's code page
    return RtfCodePage::decode(fontCodePage > 0 ? fontCodePage : docCodePage_, ABytes);
}

void TRtfReader::emitText(QStringView AText) {
    TGroup& g = top();
    if (g.dest == TDest::FontTable) {
        tables_.addToName(AText);
        return;
    }
    if (g.dest != TDest::Text) return;
    if (pendingPar_) startParagraph();
    blockHasText_ = true;
    blockPara_ = g.para;
    if (!g.hasAssoc || AText.isEmpty()) {
        emitRun(AText, g.chr);
        return;
    }
    // each stretch of one run kind with that kind's associated properties
    qsizetype from = 0;
    int kind = kindOf(AText[0].unicode());
    for (qsizetype i = 1; i <= AText.size(); ++i) {
        const int k = i < AText.size() ? kindOf(AText[i].unicode()) : -1;
        if (k == kind && i < AText.size()) continue;
        // a surrogate pair is one character of the kind of its first half
        if (i < AText.size() && AText[i].isLowSurrogate()) continue;
        emitRun(AText.sliced(from, i - from), effective(g, kind));
        from = i;
        kind = k;
    }
}

void TRtfReader::emitRun(QStringView AText, const TChar& AChar) {
    if (!run_.isEmpty() && !(runChar_ == AChar)) flushRun();
    runChar_ = AChar;
    run_ += AText;
}

TRtfReader::TChar TRtfReader::effective(const TGroup& AGroup, int AKind) const {
    TChar c = AGroup.chr;
    const TAssoc& a = AGroup.assoc[AKind];
    if (a.font >= 0) c.font = a.font;
    if (a.halfPoints > 0) c.halfPoints = a.halfPoints;
    c.styles = (c.styles | a.on) & ~a.off;
    return c;
}

void TRtfReader::flushRun() {
    if (run_.isEmpty()) return;
    cursor_.insertText(run_, charFormat(runChar_));
    run_.truncate(0);
}

void TRtfReader::paragraph() {
    if (top().dest != TDest::Text) return;
    flushRun();
    if (pendingPar_) startParagraph();
    applyPara(top().para);
    // the block itself starts with the next content, so that the mark that
    // ends the last paragraph adds no empty one
    pendingPar_ = true;
}

void TRtfReader::startParagraph() {
    flushRun();
    cursor_.insertBlock(QTextBlockFormat(), charFormat(top().chr));
    pendingPar_ = false;
    ownsBlock_ = true;
    blockHasText_ = false;
}

void TRtfReader::applyPara(const TPara& APara) {
    static constexpr Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
    QTextBlockFormat f;
    if (APara.align != kRtfLeft) f.setAlignment(aligns[APara.align]);
    const auto pixels = [&](int AIndent) { return APara.twips[AIndent] / kTwipsPerPixel; };
    if (APara.twips[kRtfLeftIndent]) f.setLeftMargin(pixels(kRtfLeftIndent));
    if (APara.twips[kRtfRightIndent]) f.setRightMargin(pixels(kRtfRightIndent));
    if (APara.twips[kRtfFirstIndent]) f.setTextIndent(pixels(kRtfFirstIndent));
    if (APara.twips[kRtfSpaceBefore]) f.setTopMargin(pixels(kRtfSpaceBefore));
    if (APara.twips[kRtfSpaceAfter]) f.setBottomMargin(pixels(kRtfSpaceAfter));
    cursor_.setBlockFormat(f);
}

void TRtfReader::finishPicture() {
    if (groups_.empty() || top().dest != TDest::Text) return;
    if (pendingPar_) startParagraph();
    flushRun();
    switch (picture_.insert(cursor_)) {
    case TRtfPicture::Inserted:
        blockHasText_ = true;
        blockPara_ = top().para;
        break;
    case TRtfPicture::Unsupported:
        ++unsupportedPictures_;
        break;
    case TRtfPicture::Damaged:
        ++damagedPictures_;
        break;
    }
    picture_ = TRtfPicture();
}

QTextCharFormat TRtfReader::charFormat(const TChar& AChar) {
    if (formatsVersion_ != tables_.version()) {
        formats_.clear();
        formatsVersion_ = tables_.version();
    }
    if (const auto it = formats_.constFind(AChar); it != formats_.cend()) return it.value();
    QTextCharFormat f;
    const QString family = tables_.family(AChar.font >= 0 ? AChar.font : deff_);
    if (!family.isEmpty()) {
        f.setFontFamilies({family});
        f.setProperty(kFamilyKey, static_cast<qulonglong>(qHash(family)));
    }
    f.setFontPointSize(AChar.halfPoints / 2.0);
    if (AChar.styles & kRtfBold) f.setFontWeight(QFont::Bold);
    if (AChar.styles & kRtfItalic) f.setFontItalic(true);
    if (AChar.styles & kRtfUnderline) f.setFontUnderline(true);
    if (AChar.styles & kRtfStrike) f.setFontStrikeOut(true);
    if (AChar.styles & kRtfHidden) {
        // kept, but out of sight: no ink and almost no room; the writer
        // writes it back as hidden text in its own size
        f.setProperty(kRtfHiddenText, AChar.halfPoints);
        f.setFontPointSize(1);
        f.setForeground(QColor(Qt::transparent));
        if (formats_.size() >= kMaxFormats) formats_.clear();
        formats_.insert(AChar, f);
        return f;
    }
    // colour 0 is "auto" unless the table gives it; highlight 0 is none
    if (const QColor fg = tables_.color(AChar.fg); fg.isValid()) f.setForeground(fg);
    if (const QColor bg = tables_.color(AChar.bg); AChar.bg > 0 && bg.isValid())
        f.setBackground(bg);
    if (formats_.size() >= kMaxFormats) formats_.clear();
    formats_.insert(AChar, f);
    return f;
}
