#pragma once
#include <QPixmap>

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
QPixmap UF_TitleArt(TTitleArt AKind);
