/*
 * Runs tasks that Qt's GUI library hands to a thread pool from the main thread in that thread, and
 * passes every other QThreadPool::start call on to Qt's own definition, found with RTLD_NEXT. A
 * caller counts as the GUI library when its return address lies in that library's executable
 * segment, which is found once by scanning the loaded objects. Both are kept in one state, built
 * on first use.
 */
#include "core/platform/GuiFills.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

using TStart = void (*)(QThreadPool*, std::function<void()>, int);

struct TRange {
    quintptr From = 0, To = 0;
    bool Contains(const void* A) const {
        const auto a = reinterpret_cast<quintptr>(A);
        return a >= From && a < To;
    }
};

// the loaded code of Qt's GUI library
TRange findGuiCode() {
    TRange r;
    // Returns 1 at the matching library to stop the scan. If no such library is loaded, the range
    // stays 0..0 and contains no address.
    dl_iterate_phdr(
        [](dl_phdr_info* AInfo, size_t, void* AOut) {
            if (!AInfo->dlpi_name || !std::strstr(AInfo->dlpi_name, "libQt6Gui.so")) return 0;
            auto* out = static_cast<TRange*>(AOut);
            for (int i = 0; i < AInfo->dlpi_phnum; ++i) {
                const ElfW(Phdr)& p = AInfo->dlpi_phdr[i];
                if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
                out->From = AInfo->dlpi_addr + p.p_vaddr;
                out->To = out->From + p.p_memsz;
            }
            return 1;
        },
        &r);
    return r;
}

struct TState {
    TState()
        : Real(reinterpret_cast<TStart>(
              dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"))),
          Gui(findGuiCode()) {}
    const TStart Real;
    const TRange Gui;
    std::atomic<int> Inline{0};
};

TState& state() {
    static TState s;
    return s;
}

} // namespace

void UP_KeepGuiFillsInline() {
    // Builds the state now, so the symbol lookup and the segment scan happen at start and not
    // inside the first pool call.
    state();
}

int UF_InlineGuiFills() {
    return state().Inline.load();
}

// Qt's definition, replaced for the calls from Qt's GUI library on the GUI
// thread; those wait for their tasks right after handing them over.
void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    TState& s = state();
    const QCoreApplication* app = QCoreApplication::instance();
    // If Qt's definition was not found, every task runs inline because there is nothing to pass it
    // on to.
    if (!s.Real || (s.Gui.Contains(__builtin_return_address(0)) && app &&
                    QThread::currentThread() == app->thread())) {
        ++s.Inline;
        functionToRun();
        return;
    }
    s.Real(this, std::move(functionToRun), priority);
}
