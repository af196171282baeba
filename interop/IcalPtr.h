#pragma once
// Owning handles for libical's objects, so that no component leaks on an
// early return or an exception.
#include <libical/ical.h>

#include <memory>

struct TIcalCompFree {
    void operator()(icalcomponent* AComp) const {
        if (AComp) icalcomponent_free(AComp);
    }
};
using TIcalComp = std::unique_ptr<icalcomponent, TIcalCompFree>;
