#pragma once
// Libraries that only some commands use are linked through stubs that load
// them on their first call (lazylink/CMakeLists.txt). Such a command calls
// UF_LazyLoad before it calls into the library, so that a library this
// machine lacks is a message, not the end of the program.
#include <QString>

// Loads the library of that soname (lazylink/Sonames.h) unless loaded; false
// with AError set to a message for the user when it cannot be loaded.
bool UF_LazyLoad(const char* ASoname, QString& AError);

// The stubs' loader. A library that fails to load here, on a call that no
// UF_LazyLoad went before, ends the program with that message on stderr.
extern "C" void* lark_lazy_dlopen(const char* ASoname);
