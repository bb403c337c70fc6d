// Failures of a running saver as its user reads them: a failure that comes
// again and again (a frame that fails every tick) is written once, its repeats
// are counted and their number written when another failure comes or the
// program ends. Portable: no operating-system header, no window.
#pragma once

#include <functional>

#include "platform/SysUtils.h"

class TFailureReport {
public:
    // `write` puts one line of text where the user reads it.
    explicit TFailureReport(std::function<void(const String&)> write);

    // A failure: written unless it is the one written last.
    void Failed(const String& text);
    // Writes how often the last failure came again unwritten (nothing when it did not).
    void Finish();

private:
    void WriteRepeats();

    std::function<void(const String&)> FWrite;
    String FLast;
    bool FAny = false;
    unsigned long long FRepeats = 0;
};
