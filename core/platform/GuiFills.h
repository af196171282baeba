#pragma once

// Qt 6.4's raster engine hands every fill of 96 or more lines (and large
// image scalings and conversions) to a thread pool of its own and waits for
// it. On the programs' windows the hand-off costs more than the fill: a
// start painted about sixty of them (the tall pane buttons, the editors'
// backgrounds), each a wake-up of a pool thread and a wait for it. Later Qt
// versions have a switch for it (QT_NO_GUI_THREADPOOL); this is that switch
// for 6.4, always on: the program defines QThreadPool::start(std::function)
// itself, runs in the calling thread what Qt's GUI library hands over from
// the GUI thread (Qt's own path when it has no pool), and passes every other
// call on to Qt. A program calls this once, at start, and links with
// lark_gui_fills_inline (core/platform/CMakeLists.txt) so that the
// libraries' calls reach the program's definition.
void UP_KeepGuiFillsInline();

// How many tasks ran in the calling thread so far (tests).
int UF_InlineGuiFills();
