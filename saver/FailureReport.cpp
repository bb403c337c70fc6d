// A running saver's failures, written once each while they repeat. Portable:
// the platform's string type only.
#include "FailureReport.h"

#include <utility>

TFailureReport::TFailureReport(std::function<void(const String&)> write) : FWrite(std::move(write)) {}

void TFailureReport::Failed(const String& text) {
    if (FAny && text == FLast) {
        ++FRepeats;
        return;
    }
    WriteRepeats();
    FWrite(text);
    FLast = text;
    FAny = true;
}

void TFailureReport::Finish() { WriteRepeats(); }

void TFailureReport::WriteRepeats() {
    if (FRepeats == 0) return;
    FWrite("the failure above came " + std::to_string(FRepeats) + " more time" + (FRepeats == 1 ? "" : "s"));
    FRepeats = 0;
}
