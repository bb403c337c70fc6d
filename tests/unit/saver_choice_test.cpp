// The screen-saver choice of the MSI's action over an in-memory registry:
// first install, upgrade, re-run, repair, uninstall and failed transactions,
// with values of every type, stale kept values and every spelling of the
// program's path. Depends only on the action's portable rules.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "saver_choice.h"

namespace corvane::choice {
namespace {

using Values = std::map<std::pair<Place, std::u16string>, RegistryValue>;

RegistryValue Sz(const std::u16string& text) { return RegistryValue::String(text); }
RegistryValue ExpandSz(const std::u16string& text) { return RegistryValue::String(text, kRegExpandString); }
// Takes the bytes as they stand, so that a case can hold data String would not make, such as text
// without its null.
RegistryValue Raw(std::uint32_t type, std::vector<std::uint8_t> data) { return RegistryValue{type, std::move(data)}; }

// The package's program as the action writes it, and other spellings of the same file.
const RegistryValue kOurs = Sz(u"C:\\Users\\me\\AppData\\Local\\Programs\\Corvane\\Corvane.scr");
const RegistryValue kOursSpelt[] = {
    Sz(u"C:/Users/me/AppData/Local/Programs/Corvane/Corvane.scr"),
    ExpandSz(u"%LOCALAPPDATA%\\Programs\\Corvane\\Corvane.scr"),
    Sz(u"c:\\users\\ME\\appdata\\local\\programs\\corvane\\CORVANE.SCR"),
    Sz(u"C:\\Users\\me\\AppData\\Local\\Programs\\Corvane\\..\\Corvane\\Corvane.scr"),
};
const RegistryValue kOther = Sz(u"C:\\Windows\\System32\\other.scr");
// Differs from kOther so that a case shows which of the two is left at the end: the saver from
// before the install, or the one picked after it.
const RegistryValue kChosen = Sz(u"C:\\Windows\\System32\\chosen.scr");

// The registry: Control Panel\Desktop, Corvane's key and the rollback's copy.
class MemoryStore : public Store {
public:
    Values values;
    bool failDesktopWrites = false;

    std::optional<RegistryValue> Read(Place place, const std::u16string& name) const override {
        const auto it = values.find({place, name});
        return it == values.end() ? std::nullopt : std::optional<RegistryValue>(it->second);
    }
    bool Write(Place place, const std::u16string& name, const RegistryValue& value) override {
        // Refused before anything changes, so a failed write leaves the old value in place.
        if (failDesktopWrites && place == Place::Desktop) return false;
        values[{place, name}] = value;
        return true;
    }
    bool Remove(Place place, const std::u16string& name) override {
        // Removing a value that is not there succeeds even while desktop writes fail, as there is
        // nothing to change.
        if (failDesktopWrites && place == Place::Desktop && values.count({place, name})) return false;
        values.erase({place, name});
        return true;
    }
    bool DiscardUndo() override {
        // erase returns the next element, so the iterator is advanced by hand only past the values
        // that stay.
        for (auto it = values.begin(); it != values.end();) it = it->first.first == Place::Undo ? values.erase(it) : ++it;
        return true;
    }
};

// The program file (named by kOurs and every kOursSpelt), the other product
// that may hold it, and the notices the running system got, each with the
// desktop's values at that moment.
class MemorySystem : public System {
public:
    explicit MemorySystem(const MemoryStore& store) : store_(store) {}
    bool heldByAnother = false;
    struct Notice {
        bool active;
        Values desktop;
    };
    std::vector<Notice> notices;

    // A fixed list takes the place of resolving paths: a saver that is not on it counts as
    // somebody else's.
    bool NamesOurProgram(const RegistryValue& saver) const override {
        if (saver == kOurs) return true;
        for (const RegistryValue& spelt : kOursSpelt)
            if (saver == spelt) return true;
        return false;
    }
    RegistryValue OurProgram() const override { return kOurs; }
    bool HeldByAnotherProduct() const override { return heldByAnother; }
    // Copies the desktop at the moment of the notice; Bench::Step compares the copy with the
    // desktop after the step.
    void Announce(bool active) override { notices.push_back({active, Desktop(store_)}); }

    static Values Desktop(const MemoryStore& store) {
        Values desktop;
        for (const auto& [key, value] : store.values)
            if (key.first == Place::Desktop) desktop[key] = value;
        return desktop;
    }

private:
    const MemoryStore& store_;
};

struct Bench {
    MemoryStore store;
    // Keeps a reference to store, so it has to be declared after it: members are built in order
    // and destroyed in reverse.
    MemorySystem system{store};
    std::vector<std::string> failures;

    // Runs a step; a notice it gave must have come after its values were written.
    void Step(Step step, bool mustSucceed = true) {
        // After the step, a higher count means that it gave a notice. If the desktop has changed
        // since the latest notice's copy was taken, the running system was told too early.
        const std::size_t told = system.notices.size();
        if (!Run(step, store, system) && mustSucceed) failures.push_back("a step failed");
        if (system.notices.size() > told && system.notices.back().desktop != MemorySystem::Desktop(store))
            failures.push_back("told before the values were written");
    }
    // Goes straight into the store's map, past Write and its failure flag, as the user's own
    // change; nullopt takes the value away.
    void SetDesktop(const std::optional<RegistryValue>& saver, const std::optional<RegistryValue>& active) {
        for (const auto& [name, value] : {std::pair{u"SCRNSAVE.EXE", saver}, std::pair{u"ScreenSaveActive", active}}) {
            if (value) store.values[{Place::Desktop, name}] = *value;
            else store.values.erase({Place::Desktop, name});
        }
    }
};

// What the MSI runs in each transaction, as Windows runs it (deferred steps,
// their rollback on failure, their copy forgotten on success). An upgrade, a
// re-run and a repair run no step; Wine's msi also runs the old product's
// give-back during an upgrade, with the new product holding the program.
using Op = std::function<void(Bench&)>;
const Op kInstall = [](Bench& b) { b.Step(Step::First), b.Step(Step::Commit); };
// While another product holds the program, the give-back must leave both the desktop and the kept
// values alone, so that a later uninstall can still restore them. The flag is cleared for the
// steps that follow.
const Op kUpgradeAsWine = [](Bench& b) {
    b.system.heldByAnother = true;
    b.Step(Step::GiveBack), b.Step(Step::Commit);
    b.system.heldByAnother = false;
};
const Op kRerun = [](Bench& b) { b.Step(Step::Commit); };
const Op kUninstall = [](Bench& b) { b.Step(Step::GiveBack), b.Step(Step::Commit); };
// The rollback takes the place of the commit, which would have thrown away the copy that the
// rollback needs.
const Op kInstallFailsLater = [](Bench& b) { b.Step(Step::First), b.Step(Step::Rollback); };
const Op kUninstallFailsLater = [](Bench& b) { b.Step(Step::GiveBack), b.Step(Step::Rollback); };
// Writes to the desktop fail during the first step only; they work again before the rollback,
// which must then leave the user's values as they were.
const Op kInstallCannotWrite = [](Bench& b) {
    b.store.failDesktopWrites = true;
    b.Step(Step::First, false);
    b.store.failDesktopWrites = false;
    b.Step(Step::Rollback);
};
const Op kUninstallHeldByOther = [](Bench& b) {
    b.system.heldByAnother = true;
    kUninstall(b);
    b.system.heldByAnother = false;
};
// Captures by value, because the step runs after the arguments are gone.
Op UserChooses(std::optional<RegistryValue> saver, std::optional<RegistryValue> active) {
    return [=](Bench& b) { b.SetDesktop(saver, active); };
}
const Op kOurKeyDeleted = [](Bench& b) {
    for (auto it = b.store.values.begin(); it != b.store.values.end();)
        it = it->first.first == Place::Ours ? b.store.values.erase(it) : ++it;
};
// A mark and a path as if a choice had been kept before, with no kept ScreenSaveActive beside
// them. A first install must put the present choice in their place.
const Op kStaleKept = [](Bench& b) {
    b.store.values[{Place::Ours, u"PreviousChoiceKept"}] = Sz(u"1");
    b.store.values[{Place::Ours, u"PreviousSCRNSAVE.EXE"}] = Sz(u"C:\\stale.scr");
};

struct Case {
    const char* name;
    std::optional<RegistryValue> saverBefore, activeBefore;
    std::vector<Op> ops;
    // The desktop's values at the end (nullopt: no such value), and the
    // notices' active flags, in order.
    std::optional<RegistryValue> saverAfter, activeAfter;
    std::vector<bool> notices;
    // Values of Corvane's key left at the end.
    bool keptLeft = false;
};

const RegistryValue kOne = Sz(u"1");
const RegistryValue kZero = Sz(u"0");

// The order in a row is: saver and flag before, the steps, saver and flag after, the notices, and
// true if values stay under Corvane's key. Empty braces in place of a saver or flag mean that
// there is no such value.
std::vector<Case> Cases() {
    // With another saver before, the install puts in kOurs and 1 and tells true; the uninstall
    // gives back kOther and 0 and tells false. If the user has chosen another saver since, the
    // uninstall changes nothing and gives no notice, so true stands alone. Where no saver is left,
    // false is told even though the flag is 1. Corvane chosen by hand before the install is not
    // given back as an earlier choice, so the uninstall leaves no saver.
    std::vector<Case> cases = {
        {"no saver before", {}, {}, {kInstall, kUninstall}, {}, {}, {true, false}},
        {"another saver before", kOther, kZero, {kInstall, kUninstall}, kOther, kZero, {true, false}},
        {"another saver chosen after the install", kOther, kZero,
         {kInstall, UserChooses(kChosen, kOne), kUninstall}, kChosen, kOne, {true}},
        {"upgrade in between", kOther, kZero, {kInstall, kUpgradeAsWine, kUninstall}, kOther, kZero, {true, false}},
        {"a later choice kept over an upgrade", kOther, kZero,
         {kInstall, UserChooses(kChosen, kOne), kUpgradeAsWine, kUninstall}, kChosen, kOne, {true}},
        {"a later choice kept over a re-run and a repair", kOther, kZero,
         {kInstall, UserChooses(kChosen, kOne), kRerun, kRerun, kUninstall}, kChosen, kOne, {true}},
        {"saver switched off by the user after the install", kOther, kOne,
         {kInstall, UserChooses(kOurs, kZero), kRerun, kUninstall}, kOther, kOne, {true, true}},
        {"stale kept values before the first install", kOther, kZero,
         {kStaleKept, kInstall, kUninstall}, kOther, kZero, {true, false}},
        {"nothing kept: Corvane's key deleted", kOther, kZero,
         {kInstall, kOurKeyDeleted, kUninstall}, {}, kOne, {true, false}},
        {"Corvane chosen by hand before the install", kOursSpelt[0], kOne, {kInstall, kUninstall}, {}, kOne,
         {true, false}},
        {"kept REG_DWORD 0 given back inactive", kOther, RegistryValue::Dword(0), {kInstall, kUninstall}, kOther,
         RegistryValue::Dword(0), {true, false}},
        {"kept REG_DWORD 1 given back active", kOther, RegistryValue::Dword(1), {kInstall, kUninstall}, kOther,
         RegistryValue::Dword(1), {true, true}},
        {"kept REG_EXPAND_SZ saver, REG_BINARY flag", ExpandSz(u"%SystemRoot%\\System32\\other.scr"),
         Raw(kRegBinary, {0x31, 0x00}), {kInstall, kUninstall}, ExpandSz(u"%SystemRoot%\\System32\\other.scr"),
         Raw(kRegBinary, {0x31, 0x00}), {true, true}},
        {"kept REG_MULTI_SZ saver, REG_QWORD flag", Raw(kRegMultiString, {'a', 0, 0, 0, 0, 0}),
         Raw(kRegQword, {0, 0, 0, 0, 0, 0, 0, 0}), {kInstall, kUninstall}, Raw(kRegMultiString, {'a', 0, 0, 0, 0, 0}),
         Raw(kRegQword, {0, 0, 0, 0, 0, 0, 0, 0}), {true, false}},
        {"kept empty saver, flag without its null", Sz(u""), Raw(kRegString, {'1', 0}), {kInstall, kUninstall},
         Sz(u""), Raw(kRegString, {'1', 0}), {true, false}},
        {"kept non-ASCII path, REG_NONE flag", Sz(u"C:\\Users\\J\u00f6rg\\\u5c4f\u4fdd.scr"), Raw(kRegNone, {}),
         {kInstall, kUninstall}, Sz(u"C:\\Users\\J\u00f6rg\\\u5c4f\u4fdd.scr"), Raw(kRegNone, {}), {true, false}},
        {"the install fails after the choice: rolled back", kOther, kZero, {kStaleKept, kInstallFailsLater}, kOther,
         kZero, {true, false}, true},
        {"the install cannot write the choice: rolled back", kOther, kZero, {kInstallCannotWrite}, kOther, kZero, {}},
        {"the uninstall fails after the give-back: rolled back", kOther, kZero, {kInstall, kUninstallFailsLater},
         kOurs, kOne, {true, false, true}, true},
        {"another product holds the program at the uninstall", kOther, kZero, {kInstall, kUninstallHeldByOther},
         kOurs, kOne, {true}, true},
    };
    // Each spelling is set after the install, when the uninstall must still take it for Corvane's
    // own program and give back kOther, not treat it as a later choice.
    for (const RegistryValue& spelt : kOursSpelt)
        cases.push_back({"Corvane named another way at the uninstall", kOther, kZero,
                         {kInstall, UserChooses(spelt, kOne), kUninstall}, kOther, kZero, {true, false}});
    return cases;
}

// Gives type and bytes, not text, so that two values that read alike but differ in type or in the
// closing null do not compare equal; the bytes 0x31 0x00 appear as 49 0.
std::string Show(const std::optional<RegistryValue>& value) {
    if (!value) return "none";
    std::string text = "type " + std::to_string(value->type) + ":";
    for (std::uint8_t byte : value->data) text += " " + std::to_string(byte);
    return text;
}

TEST(SaverChoiceTest, EveryCaseEndsWithTheUsersChoice) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.SetDesktop(c.saverBefore, c.activeBefore);
        // A neighbouring value that no step may touch; it is checked below to be 420 still.
        b.store.values[{Place::Desktop, u"ScreenSaveTimeOut"}] = Sz(u"420");
        for (const Op& op : c.ops) op(b);
        EXPECT_EQ(b.failures, std::vector<std::string>{});
        EXPECT_EQ(Show(b.store.Read(Place::Desktop, u"SCRNSAVE.EXE")), Show(c.saverAfter));
        EXPECT_EQ(Show(b.store.Read(Place::Desktop, u"ScreenSaveActive")), Show(c.activeAfter));
        EXPECT_EQ(Show(b.store.Read(Place::Desktop, u"ScreenSaveTimeOut")), Show(Sz(u"420")));
        std::vector<bool> told;
        for (const auto& notice : b.system.notices) told.push_back(notice.active);
        EXPECT_EQ(told, c.notices);
        bool ourLeft = false, undoLeft = false;
        // Looks through all values left behind. The Undo copy must be gone in each case, since
        // each list of steps ends with a commit or a rollback; values under Corvane's key stay
        // where keptLeft says so, as after an uninstall that was rolled back.
        for (const auto& [key, value] : b.store.values) {
            ourLeft |= key.first == Place::Ours;
            undoLeft |= key.first == Place::Undo;
        }
        EXPECT_EQ(ourLeft, c.keptLeft);
        EXPECT_FALSE(undoLeft);
    }
}

// After the first install: Corvane is the saver, active, and the user's
// values are kept whole under Corvane's key, replacing stale ones.
TEST(SaverChoiceTest, FirstInstallKeepsTheChoiceAndChoosesCorvane) {
    Bench b;
    // Put there first, so that the check of PreviousSCRNSAVE.EXE shows the stale path replaced.
    kStaleKept(b);
    b.SetDesktop(ExpandSz(u"%SystemRoot%\\x.scr"), RegistryValue::Dword(0));
    kInstall(b);
    EXPECT_EQ(b.store.Read(Place::Desktop, u"SCRNSAVE.EXE"), kOurs);
    EXPECT_EQ(b.store.Read(Place::Desktop, u"ScreenSaveActive"), kOne);
    // Kept with its type and unexpanded: the user must get back the variable as it was written,
    // not the path it stood for.
    EXPECT_EQ(b.store.Read(Place::Ours, u"PreviousSCRNSAVE.EXE"), ExpandSz(u"%SystemRoot%\\x.scr"));
    EXPECT_EQ(b.store.Read(Place::Ours, u"PreviousScreenSaveActive"), RegistryValue::Dword(0));
}

TEST(SaverChoiceTest, StepsAreParsedByTheirWords) {
    EXPECT_EQ(ParseStep(u"first"), Step::First);
    EXPECT_EQ(ParseStep(u"give-back"), Step::GiveBack);
    EXPECT_EQ(ParseStep(u"rollback"), Step::Rollback);
    EXPECT_EQ(ParseStep(u"commit"), Step::Commit);
    // A word that names no step gives nullopt, not some default step.
    EXPECT_EQ(ParseStep(u"install"), std::nullopt);
}

}  // namespace
}  // namespace corvane::choice
