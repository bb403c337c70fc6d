// Word from the window system that a form may have come into view or gone
// out of it: a window that holds it (its own, the window it is a child of,
// that window's top-level window) was shown, hidden, minimised, restored or
// destroyed, or the program that owns one of them ended.
// Portable header: no operating-system header.
#pragma once

#include <functional>
#include <memory>

class TForm;

namespace platform {

// Reports for as long as it lives; destroying it stops them.
class SeenWatch {
public:
    virtual ~SeenWatch() = default;
};

// Calls `changed` from the message loop after each such report for the
// windows that hold `form`'s window now, until the watch is destroyed. Where
// the system reports too little, `changed` comes instead at most once a
// second. Null where the backend reports nothing of the kind (ask
// TForm::CanBeSeen from time to time instead).
std::unique_ptr<SeenWatch> WatchSeen(const TForm* form, std::function<void()> changed);

}  // namespace platform
