#include "rtf/RtfLexer.h"

#include <algorithm>
#include <climits>

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes that end a run of plain text: the three RTF specials, and control
// characters other than tab, which carry no text in RTF.
bool endsText(unsigned char c) {
    return c == '\\' || c == '{' || c == '}' || (c < 0x20 && c != '\t');
}

} // namespace

TRtfToken TRtfLexer::next() {
    TRtfToken t;
    while (p_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '{') {
            ++p_;
            t.kind = TRtfToken::GroupOpen;
            return t;
        }
        if (c == '}') {
            ++p_;
            t.kind = TRtfToken::GroupClose;
            return t;
        }
        if (c == '\\') return escape();
        if (endsText(c)) {
            ++p_;
            continue;
        }
        const char* start = p_;
        while (p_ < end_ && !endsText(static_cast<unsigned char>(*p_)))
            ++p_;
        t.kind = TRtfToken::Text;
        t.text = std::string_view(start, size_t(p_ - start));
        return t;
    }
    return t;
}

TRtfToken TRtfLexer::escape() {
    TRtfToken t;
    ++p_; // the backslash
    if (p_ >= end_) return t;
    if (isLetter(*p_)) return word();
    const char c = *p_++;
    if (c == '\'') {
        const int hi = p_ < end_ ? hexValue(p_[0]) : -1;
        const int lo = p_ + 1 < end_ ? hexValue(p_[1]) : -1;
        if (hi >= 0 && lo >= 0) {
            p_ += 2;
            t.kind = TRtfToken::Hex;
            t.ch = static_cast<unsigned char>(hi * 16 + lo);
            return t;
        }
        // a damaged escape: drop what belongs to it
        if (hi >= 0) ++p_;
        t.kind = TRtfToken::Symbol;
        t.ch = '\'';
        return t;
    }
    t.kind = TRtfToken::Symbol;
    // a backslash before a line end is a paragraph mark
    t.ch = static_cast<unsigned char>(c == '\r' ? '\n' : c);
    return t;
}

TRtfToken TRtfLexer::word() {
    TRtfToken t;
    t.kind = TRtfToken::Word;
    const char* start = p_;
    while (p_ < end_ && isLetter(*p_) && p_ - start < 32)
        ++p_;
    t.text = std::string_view(start, size_t(p_ - start));
    // a hyphen after the letters always starts a parameter
    const bool negative = p_ < end_ && *p_ == '-';
    if (negative) ++p_;
    long long value = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
        t.hasParam = true;
        value = std::min<long long>(value * 10 + (*p_ - '0'), INT_MAX);
        ++p_;
    }
    t.param = int(negative ? -value : value);
    if (p_ < end_ && *p_ == ' ') ++p_;
    if (t.text == "bin" && t.param > 0) {
        const size_t n = std::min<size_t>(size_t(t.param), size_t(end_ - p_));
        t.kind = TRtfToken::Binary;
        t.text = std::string_view(p_, n);
        p_ += n;
    }
    return t;
}
