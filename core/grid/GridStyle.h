#pragma once
#include <QColor>
#include <QFont>

// A shared look for grid cells.
struct TGridStyle {
    QColor Color;     // background
    QColor TextColor; // invalid = the default
    QFont Font;
};
