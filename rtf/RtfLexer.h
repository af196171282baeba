#pragma once
#include <cstddef>
#include <string_view>

// One token of RTF text. Words and symbols are control words (\b0) and
// control symbols (\~); Hex is a \'hh byte; Text is a run of plain bytes with
// line ends removed; Binary is the data that follows \binN.
struct TRtfToken {
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text, Binary };
    Kind kind = End;
    std::string_view text; // Word: its name; Text and Binary: the bytes
    int param = 0;
    bool hasParam = false;
    unsigned char ch = 0; // Symbol: the character; Hex: the byte
};

// Splits RTF into tokens. Never reads past the end: a cut-off control word,
// \' escape or \bin block yields what is there.
class TRtfLexer {
public:
    explicit TRtfLexer(std::string_view AData)
        : start_(AData.data()), p_(start_), end_(p_ + AData.size()) {}
    TRtfToken next();
    // Bytes read so far.
    size_t offset() const { return static_cast<size_t>(p_ - start_); }

private:
    TRtfToken word();
    TRtfToken escape();

    const char* start_;
    const char* p_;
    const char* end_;
};
