#pragma once
#include <QImage>
#include <QPixmap>
#include <QString>

// The main window's own artwork, drawn by the program.
enum class TTitleArt {
    Title,
    Logo,
    Sch,
    Diary,
    Addr,
    Acnt,
    Taxes,
    WorkMan,
    Etc,
    Lock,
    Minimize,
    Maximize,
    Restore,
    Close,
    AppIcon
};

// The picture of AKind. Drawing the labels and titles needs three bold font
// sizes of their own, a good part of the start-up, so the pictures are drawn
// once and kept in the user's cache folder (UF_TitleArtCacheFile); later
// starts read them from there.
QPixmap UF_TitleArt(TTitleArt AKind);

// Draws AKind anew, without the cache.
QImage UF_DrawTitleArt(TTitleArt AKind);
// Where the drawn pictures are kept; the name holds what they depend on: our
// drawing's revision, the program's and Qt's versions and the platform.
QString UF_TitleArtCacheFile();
