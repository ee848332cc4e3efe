/*
 * Reads the time scale once and applies it to each limit.
 */
#include "support/TimeLimits.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

double TestTimeScale() {
    // Read once into a static, so a later change to the variable in the same process has no
    // effect.
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("COURTNOTE_TEST_TIME_SCALE").toDouble(&ok);
        return ok && value > 0 && std::isfinite(value) ? value : 1.0;
    }();
    return scale;
}

int HangLimitMs(int quietMs) {
    // Rounded up, e.g. 100 ms at scale 0.333 gives 34; a result at or above INT_MAX is capped
    // there.
    const double scaled = std::ceil(quietMs * TestTimeScale());
    return scaled >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : int(scaled);
}
