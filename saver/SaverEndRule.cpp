// The saver's ending input. Portable: no Wayland header.
#include "SaverEndRule.h"

bool SaverEndRule::Ends(Input input) {
    if (input != Motion) return true;
    if (FMotions < kMotionsToEnd) ++FMotions;
    return FMotions >= kMotionsToEnd;
}
