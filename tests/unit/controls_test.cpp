// The portable behaviour of the dialog's controls that no screen shows: what
// a check box raises when its state changes (set by the program or clicked),
// and the area a panel's bevels leave to a client-aligned child, kept when the
// bevels change. Runs natively (no windows) and under Wine.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace {

// One step on a check box: Checked set by the program, or a click reported by its window.
struct Step {
    enum Kind { Set, Clicked } kind;
    bool value;
};

struct CheckBoxCase {
    const char* what;
    std::vector<Step> steps;
    bool checked;             // Checked afterwards
    std::vector<bool> seen;   // Checked as each OnClick found it, in order
};

TEST(CheckBox, RaisesOnClickOnEveryChangeAndOnlyThen) {
    const CheckBoxCase cases[] = {
        {"cleared set to cleared", {{Step::Set, false}}, false, {}},
        {"set ticks", {{Step::Set, true}}, true, {true}},
        {"ticked set to ticked", {{Step::Set, true}, {Step::Set, true}}, true, {true}},
        {"set, then cleared", {{Step::Set, true}, {Step::Set, false}}, false, {true, false}},
        {"a click ticks", {{Step::Clicked, false}}, true, {true}},
        {"two clicks", {{Step::Clicked, false}, {Step::Clicked, false}}, false, {true, false}},
        {"set, then a click", {{Step::Set, true}, {Step::Clicked, false}}, false, {true, false}},
    };
    for (const CheckBoxCase& c : cases) {
        TCheckBox box(nullptr);
        std::vector<bool> seen;
        box.OnClick = [&](TObject* sender) {
            EXPECT_EQ(sender, &box) << c.what;
            seen.push_back(box.Checked());
        };
        for (const Step& s : c.steps) {
            if (s.kind == Step::Set) box.SetChecked(s.value);
            else box.Notify(ncClicked);
        }
        EXPECT_EQ(box.Checked(), c.checked) << c.what;
        EXPECT_EQ(seen, c.seen) << c.what;
    }
}

struct PanelCase {
    TBevelCut outer, inner;
    int width, height;
    int left, top, childWidth, childHeight;
};

TEST(Panel, ClientChildFillsTheAreaInsideTheBevels) {
    const PanelCase cases[] = {
        {bvLowered, bvNone, 337, 233, 1, 1, 335, 231},  // the dialog's preview panel
        {bvNone, bvNone, 50, 40, 0, 0, 50, 40},
        {bvRaised, bvLowered, 50, 40, 2, 2, 46, 36},
        {bvNone, bvRaised, 50, 40, 1, 1, 48, 38},
        {bvLowered, bvRaised, 3, 3, 2, 2, 0, 0},  // never a negative size
    };
    for (const PanelCase& c : cases) {
        TPanel panel(nullptr);
        panel.SetBounds(8, 8, c.width, c.height);
        TImage image(nullptr);
        image.SetParent(&panel);
        image.SetAlign(alClient);
        // Aligned first under the default raised edge, then again as the bevels change.
        panel.SetBevelOuter(c.outer);
        panel.SetBevelInner(c.inner);
        EXPECT_EQ(image.Left(), c.left) << c.width << "x" << c.height;
        EXPECT_EQ(image.Top(), c.top) << c.width << "x" << c.height;
        EXPECT_EQ(image.Width(), c.childWidth) << c.width << "x" << c.height;
        EXPECT_EQ(image.Height(), c.childHeight) << c.width << "x" << c.height;
    }
}

}  // namespace
