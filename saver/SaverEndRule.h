// When input ends the saver: any key or button at once, and the keyboard
// taken by another window (keys would go there unseen); pointer motion only
// at its twelfth event (counted over the whole run), so that a small knock of
// the mouse does not. Portable: no operating-system header; tested natively.
#pragma once

class SaverEndRule {
public:
    enum Input { Key, Button, Motion, FocusLost };
    static constexpr int kMotionsToEnd = 12;

    // True when this input ends the saver.
    bool Ends(Input input);

private:
    int FMotions = 0;
};
