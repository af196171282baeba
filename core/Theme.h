#pragma once
class QWidget;

// Applies the palette and the user's memo font to a window and its controls:
// editor borders, focused and hover colours, disabled look, button faces
// (a button with the property "faceColor" set keeps its own face).
void UP_ApplyTheme(QWidget* AWindow, bool ASplitters);
