// Whether a form can be seen, on the headless backend, which keeps it as real
// state (seen until told otherwise) that tests set as the window system would
// report it. Headless backend only.
#pragma once

#include "platform/Forms.h"

namespace platform::testing {

// Why a window cannot be seen; the headless backend keeps one per form.
enum class Unseen { None, Unmapped, Minimised, Covered, HostHidden };

// Sets the form's reason and tells every watch on it (platform/SeenWatch.h),
// as the window system reports a change.
void SetFormUnseen(const TForm* form, Unseen reason);

}  // namespace platform::testing
