#pragma once
// Places where a test can make the code fail or stop, to see what a crash or
// a full disk leaves behind. They exist only in the test builds of the
// libraries (compiled with LARK_FAULT_POINTS); in the programs LARK_FAULT is
// the constant 0 and no hook exists.
#ifdef LARK_FAULT_POINTS
#include <functional>

namespace LarkFault {

// Gets the point's name; returns an errno value to fail with there, or 0.
// It may also end the process.
using THandler = std::function<int(const char* APoint)>;

inline THandler& UF_Handler() {
    static THandler handler;
    return handler;
}

inline int UF_Hit(const char* APoint) {
    const THandler& h = UF_Handler();
    return h ? h(APoint) : 0;
}

} // namespace LarkFault

#define LARK_FAULT(point) LarkFault::UF_Hit(point)
#else
#define LARK_FAULT(point) 0
#endif
// A point where a test may only stop the process (a crash between two steps).
#define LARK_STEP(point) static_cast<void>(LARK_FAULT(point))
