/*
 * Fills the font and colour tables entry by entry. startFont opens a font entry, addToName
 * collects its name and endFont stores it; startColors empties the colour list, and each endColor
 * appends the colour set by the setColorPart calls before it. Every change bumps version_, so
 * formats made from older tables can be seen to be out of date.
 */
#include "rtf/RtfTables.h"

#include "rtf/RtfCodePage.h"

#include <algorithm>

// The pending name goes to the previous entry first. When the table is full, a new index leaves
// entry_ at -1, so later charset, code page and name calls are ignored; an index already present
// is reset to an empty entry.
void TRtfTables::startFont(int AIndex) {
    endFont();
    if (!fonts_.contains(AIndex) && fonts_.size() >= kMaxFonts) {
        entry_ = -1;
        return;
    }
    entry_ = AIndex;
    fonts_.insert(AIndex, TFont{});
    ++version_;
}

void TRtfTables::setCharset(int ACharset) {
    if (entry_ < 0) return;
    fonts_[entry_].codePage = RtfCodePage::ofCharset(ACharset);
}

void TRtfTables::setCodePage(int ACodePage) {
    if (entry_ >= 0 && ACodePage > 0) fonts_[entry_].codePage = ACodePage;
}

void TRtfTables::endFont() {
    const QString name = name_.trimmed();
    name_.clear();
    // blanks between entries name nothing
    if (entry_ < 0 || name.isEmpty()) return;
    fonts_[entry_].name = name;
    ++version_;
}

void TRtfTables::startColors() {
    colors_.clear();
    rgb_[0] = rgb_[1] = rgb_[2] = -1;
    ++version_;
}

void TRtfTables::setColorPart(int APart, int AValue) {
    rgb_[APart] = std::clamp(AValue, 0, 255);
}

void TRtfTables::endColor() {
    // past the cap the entry is dropped: its index reads as "auto"
    if (colors_.size() < kMaxColors)
        colors_.append(colorPending() ? QColor(std::max(rgb_[0], 0), std::max(rgb_[1], 0),
                                               std::max(rgb_[2], 0))
                                      : QColor());
    rgb_[0] = rgb_[1] = rgb_[2] = -1;
    ++version_;
}
