/*
 * Writes a QTextDocument as RTF in one pass. write() walks the blocks, and block() emits paragraph
 * words through writePara, then for each fragment the run words through writeRun and the escaped
 * text through appendText. Fonts and colours are numbered as the body meets them, so header() is
 * built after the body and put in front of it. delimit_ records that a control word was just
 * written, so the next plain character is preceded by a space. run_ and para_ hold the last
 * written state, so only the words that change are written.
 */
#include "rtf/RtfWriter.h"

#include "rtf/Rtf.h"
#include "rtf/RtfCodePage.h"
#include "rtf/RtfPicture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

namespace {

constexpr double kTwipsPerPixel = 15.0; // Qt lays text out at 96 dots per inch

// Text in code page 949 escapes where it has a form there, else \uN with a
// '?' for readers without Unicode; only 7-bit bytes come out.
void appendText(QByteArray& AOut, QStringView AText, bool& ADelimit) {
    // Hex digits for the \'hh escapes below.
    static const char hex[] = "0123456789abcdef";
    const auto word = [&](const char* AWord) {
        AOut += AWord;
        ADelimit = true;
    };
    for (const QChar qc : AText) {
        const char16_t u = qc.unicode();
        // Printable ASCII goes out as is. A backslash or brace gets a backslash in front, which
        // also ends a preceding word; otherwise a space ends it, e.g. "\b" followed by "x" gives
        // "\b x".
        if (u >= 0x20 && u < 0x80) {
            if (u == '\\' || u == '{' || u == '}') {
                AOut += '\\';
            } else if (ADelimit) {
                AOut += ' ';
            }
            AOut += char(u);
            ADelimit = false;
            continue;
        }
        switch (u) {
        // These words set ADelimit through word(), and continue skips the reset at the end of the
        // loop.
        case u'\t':
            word("\\tab");
            continue;
        case 0x2028:
            word("\\line");
            continue;
        // Control symbols end themselves, so they need no following space and fall through to the
        // reset.
        case 0x00A0:
            AOut += "\\~";
            break;
        case 0x00AD:
            AOut += "\\-";
            break;
        case 0x2011:
            AOut += "\\_";
            break;
        default:
            // Other control characters and the object replacement character are dropped; images
            // are written from their formats in block().
            if (u < 0x20 || u == QChar::ObjectReplacementCharacter) continue;
            // A two-byte code is split into four hex digits as two \'hh escapes, e.g. 0xB0A1 gives
            // \'b0\'a1.
            if (const quint16 code = RtfCodePage::koreanCode(u)) {
                const char bytes[8] = {'\\', '\'', hex[code >> 12],       hex[(code >> 8) & 15],
                                       '\\', '\'', hex[(code >> 4) & 15], hex[code & 15]};
                AOut.append(bytes, 8);
            } else {
                AOut += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
        ADelimit = false;
    }
}

} // namespace

QByteArray TRtfWriter::write() {
    body_.clear();
    body_.reserve(doc_->characterCount() * 4 + 256);
    fonts_.clear();
    fontIndex_.clear();
    colors_.clear();
    colorIndex_.clear();
    // Registering the default family first makes it font 0, the font \deff0 in the header names.
    fontIndex(doc_->defaultFont().family());
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next())
        block(b);
    // header() is built only now, because the font and colour tables are filled while the body is
    // written.
    return header() + body_ + "}\r\n";
}

QByteArray TRtfWriter::header() const {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1042{\\fonttbl";
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset129";
        // Starting with delimit set puts a space between \fcharset129 and the name.
        bool delimit = true;
        QString name = fonts_[i];
        appendText(out, name.remove(u';'), delimit); // the semicolon ends the entry
        out += ";}";
    }
    // The colour table opens with an empty entry, so \cf0 and \highlight0 mean auto and colorIndex
    // numbers colours from 1.
    out += "}\r\n{\\colortbl ;";
    for (const QRgb c : colors_)
        out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
               "\\blue" + QByteArray::number(qBlue(c)) + ';';
    out += "}\r\n\\viewkind4\\uc1";
    return out;
}

void TRtfWriter::block(const QTextBlock& ABlock) {
    writePara(paraOf(ABlock));
    bool empty = true;
    for (auto it = ABlock.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        empty = false;
        if (format.isImageFormat()) {
            // Each character of an image fragment is one image, so the group is repeated per
            // character; it ends with a brace, so no space is needed after it.
            const QByteArray picture = UF_RtfPictureGroup(doc_, format.toImageFormat());
            for (qsizetype i = 0; i < fragment.length(); ++i)
                body_ += picture;
            delimit_ = false;
            continue;
        }
        // runOf makes the run of a format index once and then reuses it.
        writeRun(runOf(fragment.charFormatIndex(), format));
        appendText(body_, fragment.text(), delimit_);
    }
    // an empty line keeps the height of its font
    if (empty) writeRun(makeRun(ABlock.charFormat()));
    body_ += "\\par\r\n";
    delimit_ = false;
}

const TRtfWriter::TRun& TRtfWriter::runOf(int AIndex, const QTextCharFormat& AFormat) {
    // resize fills the new slots with empty optionals, which the next line fills on first use.
    if (size_t(AIndex) >= runs_.size()) runs_.resize(size_t(AIndex) + 1);
    std::optional<TRun>& run = runs_[size_t(AIndex)];
    if (!run) run = makeRun(AFormat);
    return *run;
}

TRtfWriter::TRun TRtfWriter::makeRun(const QTextCharFormat& AFormat) {
    const QFont base = doc_->defaultFont();
    TRun r;
    const QStringList families = AFormat.fontFamilies().toStringList();
    r.font = fontIndex(families.isEmpty() ? base.family() : families.first());
    double points = AFormat.hasProperty(QTextFormat::FontPointSize) ? AFormat.fontPointSize()
                                                                    : base.pointSizeF();
    // A size of zero or less falls back to 12 points; after doubling it is clamped to 2..3276, so
    // 10.5 points gives 21.
    if (points <= 0) points = 12;
    r.halfPoints = std::clamp(qRound(points * 2), 2, 3276);
    r.bold = AFormat.hasProperty(QTextFormat::FontWeight) ? AFormat.fontWeight() >= QFont::DemiBold
                                                          : base.bold();
    r.italic = AFormat.hasProperty(QTextFormat::FontItalic) ? AFormat.fontItalic() : base.italic();
    r.underline =
        AFormat.fontUnderline() || (AFormat.hasProperty(QTextFormat::TextUnderlineStyle) &&
                                    AFormat.underlineStyle() != QTextCharFormat::NoUnderline);
    r.strike = AFormat.fontStrikeOut();
    // The property holds the hidden run's size in half points; a hidden run keeps fg at 0.
    if (AFormat.hasProperty(kRtfHiddenText)) {
        // hidden text in its own size, not in the stand-in it is shown with
        r.hidden = true;
        r.halfPoints = std::clamp(AFormat.intProperty(kRtfHiddenText), 2, 3276);
    } else if (AFormat.foreground().style() != Qt::NoBrush)
        r.fg = colorIndex(AFormat.foreground().color());
    if (AFormat.background().style() != Qt::NoBrush)
        r.bg = colorIndex(AFormat.background().color());
    return r;
}

TRtfWriter::TPara TRtfWriter::paraOf(const QTextBlock& ABlock) const {
    const QTextBlockFormat f = ABlock.blockFormat();
    TPara p;
    const Qt::Alignment a = f.alignment();
    // Centre is tested before right, then justify; anything else stays 0. The numbers index
    // aligns[] in writePara.
    if (a & Qt::AlignHCenter)
        p.align = 1;
    else if (a & Qt::AlignRight)
        p.align = 2;
    else if (a & Qt::AlignJustify)
        p.align = 3;
    const auto twips = [](double APixels) { return qRound(APixels * kTwipsPerPixel); };
    // Indent levels count as document indent widths: no margin, indent 2 and indentWidth 40 give
    // 80 pixels, 1200 twips.
    p.left = twips(f.leftMargin() + f.indent() * doc_->indentWidth());
    p.right = twips(f.rightMargin());
    p.first = twips(f.textIndent());
    p.before = twips(f.topMargin());
    p.after = twips(f.bottomMargin());
    return p;
}

void TRtfWriter::writeRun(const TRun& ARun) {
    // With no run written yet every word is emitted; after that only the ones whose value differs.
    const TRun* old = run_ ? &*run_ : nullptr;
    if (!old || old->font != ARun.font) word("\\f", ARun.font);
    if (!old || old->halfPoints != ARun.halfPoints) word("\\fs", ARun.halfPoints);
    if (!old || old->bold != ARun.bold) word(ARun.bold ? "\\b" : "\\b0");
    if (!old || old->italic != ARun.italic) word(ARun.italic ? "\\i" : "\\i0");
    if (!old || old->underline != ARun.underline) word(ARun.underline ? "\\ul" : "\\ulnone");
    if (!old || old->strike != ARun.strike) word(ARun.strike ? "\\strike" : "\\strike0");
    if (!old || old->fg != ARun.fg) word("\\cf", ARun.fg);
    if (!old || old->bg != ARun.bg) word("\\highlight", ARun.bg);
    if (!old || old->hidden != ARun.hidden) word(ARun.hidden ? "\\v" : "\\v0");
    // word processors take font, size and styles of Korean text from the
    // associated words of double-byte runs
    const bool font = !old || old->font != ARun.font;
    const bool size = !old || old->halfPoints != ARun.halfPoints;
    const bool bold = !old || old->bold != ARun.bold;
    const bool italic = !old || old->italic != ARun.italic;
    const bool underline = !old || old->underline != ARun.underline;
    // \dbch comes before the associated words and is written only when one of them changes;
    // strike, colours and hidden have no associated form here.
    if (font || size || bold || italic || underline) word("\\dbch");
    if (font) word("\\af", ARun.font);
    if (size) word("\\afs", ARun.halfPoints);
    if (bold) word(ARun.bold ? "\\ab" : "\\ab0");
    if (italic) word(ARun.italic ? "\\ai" : "\\ai0");
    if (underline) word(ARun.underline ? "\\aul" : "\\aulnone");
    run_ = ARun;
}

void TRtfWriter::writePara(const TPara& APara) {
    // A block with the same formatting as the last one writes nothing; \pard resets every
    // paragraph property, so only non-zero values follow it.
    if (para_ && *para_ == APara) return;
    word("\\pard");
    static const char* const aligns[] = {nullptr, "\\qc", "\\qr", "\\qj"};
    if (APara.align) word(aligns[APara.align]);
    if (APara.left) word("\\li", APara.left);
    if (APara.right) word("\\ri", APara.right);
    if (APara.first) word("\\fi", APara.first);
    if (APara.before) word("\\sb", APara.before);
    if (APara.after) word("\\sa", APara.after);
    para_ = APara;
}

void TRtfWriter::word(const char* AWord) {
    body_ += AWord;
    delimit_ = true;
}

void TRtfWriter::word(const char* AWord, int AParam) {
    body_ += AWord;
    body_ += QByteArray::number(AParam);
    delimit_ = true;
}

int TRtfWriter::fontIndex(const QString& AFamily) {
    const auto it = fontIndex_.constFind(AFamily);
    if (it != fontIndex_.cend()) return it.value();
    const int i = static_cast<int>(fonts_.size());
    fonts_.append(AFamily);
    fontIndex_.insert(AFamily, i);
    return i;
}

int TRtfWriter::colorIndex(const QColor& AColor) {
    // Alpha is masked off, so colours that differ only in alpha share one entry.
    const QRgb rgb = AColor.rgb() & RGB_MASK;
    const auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.cend()) return it.value();
    colors_.append(rgb);
    // The index is taken after the append, so the first colour gets 1, behind the empty entry of
    // the header.
    const int i = static_cast<int>(colors_.size());
    colorIndex_.insert(rgb, i);
    return i;
}
