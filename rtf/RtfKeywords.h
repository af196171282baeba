#pragma once
#include <string_view>

// The control words the reader acts on, each with a value that says which
// of its kind it is; every other word is Unknown and ignored.
enum class TRtfKw {
    Unknown,
    CodePage, // \ansi \mac \pc \pca: the code page
    AnsiCpg,
    Deff,
    Upr,
    Ud,
    FontTable,
    ColorTable,
    Pict,
    ShpPict,
    SkipDest, // a destination whose text is not shown
    F,
    FCharset,
    Cpg,
    ColorPart, // \red \green \blue: 0, 1, 2
    Plain,
    Fs,
    Style, // \b \i \ul.. \strike \striked \v: a TRtfStyle bit
    // associated properties, for the run kind \loch \hich \dbch selected
    AStyle,  // \ab \ai \aul: a TRtfStyle bit
    AUlNone, // \aulnone
    AFs,     // \afs
    AF,      // \af
    RunKind, // \loch \hich \dbch: a TRtfRunKind; \rtlch \ltrch: kRtfNoKind
    UlNone,
    Cf,
    Bg, // \highlight \cb \chcbpat
    Uc,
    U,
    Pard,
    Align,    // \ql \qc \qr \qj \qd: a TRtfAlign
    Indent,   // \li \ri \fi \sb \sa: a TRtfIndent
    Par,      // also \page \sect \row
    Char,     // \tab \line \emdash..: the character
    Blip,     // \pngblip \jpegblip, metafiles, bitmaps: a TRtfPicture::Kind
    PicGoal,  // \picwgoal \pichgoal: 0, 1
    PicScale, // \picscalex \picscaley: 0, 1
};

enum TRtfStyle { kRtfBold = 1, kRtfItalic = 2, kRtfUnderline = 4, kRtfStrike = 8, kRtfHidden = 16 };
// Which characters associated properties apply to: Latin (7-bit), other
// single-byte, double-byte (Hangul and Han).
enum TRtfRunKind { kRtfLoch, kRtfHich, kRtfDbch, kRtfNoKind };
enum TRtfAlign { kRtfLeft, kRtfCentre, kRtfRight, kRtfJustify };
enum TRtfIndent {
    kRtfLeftIndent,
    kRtfRightIndent,
    kRtfFirstIndent,
    kRtfSpaceBefore,
    kRtfSpaceAfter
};

struct TRtfKeyword {
    TRtfKw kw = TRtfKw::Unknown;
    int value = 0;
};

TRtfKeyword UF_RtfKeyword(std::string_view AWord);
