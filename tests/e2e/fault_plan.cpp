// Test build of the screen saver only (never shipped): arms a platform fault
// named by CORVANE_TEST_FAULT before main runs, so start-up and running
// failures can be seen end to end. Depends on the platform's fault-injecting build.
#include <cstdlib>
#include <cstring>

#include "platform/testing/Faults.h"

namespace {

struct FaultPlan {
    FaultPlan() {
        const char* fault = std::getenv("CORVANE_TEST_FAULT");
        if (!fault) return;
        if (std::strcmp(fault, "window") == 0) platform::faults::FailWindowCreation(0, 1, false);
        else if (std::strcmp(fault, "window-foreign") == 0) platform::faults::FailWindowCreation(0, 1, true);
        else if (std::strcmp(fault, "timer") == 0) platform::faults::FailTimerArming(0, 1);
        // "write": the first file write transfers nothing, as on a full disk.
        else if (std::strcmp(fault, "write") == 0) platform::faults::FailFileWrites(0, 1);
        // "thread-start:N": the worker start after N successful ones fails, once.
        else if (std::strncmp(fault, "thread-start:", 13) == 0)
            platform::faults::FailThreadStarts(std::atoi(fault + 13), 1);
    }
} plan;

}  // namespace
