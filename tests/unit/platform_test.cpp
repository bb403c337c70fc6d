// The platform layer's portable contract: threads and their floating-point
// state, bitmaps, timers, exception display, paths, numbers and the command
// line rule. Runs natively and, in the win64 build, under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "common/command_line.h"
#include "platform/Application.h"
#include "platform/Fpu.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"
#include "platform/Timer.h"

namespace {

// Records what its thread saw, or fails as asked.
class ProbeThread final : public TThread {
public:
    explicit ProbeThread(bool fail, bool selfFree = false, std::atomic<int>* ran = nullptr) : FFail(fail), FRan(ran) {
        FreeOnTerminate = selfFree;
        Start();
    }
    ~ProbeThread() override { AwaitEnd(); }
    unsigned short controlWord = 0;
    long double third = 0;

protected:
    void Execute() override {
        controlWord = platform::X87ControlWord();
        volatile long double one = 1;
        third = one / 3;
        if (FRan) ++*FRan;
        if (FFail) throw std::runtime_error("band failed");
    }

private:
    bool FFail;
    std::atomic<int>* FRan;
};

TEST(Thread, StartsWithTheX87UnitAtFullPrecisionWhateverItsCreatorUses) {
    const unsigned short creator = platform::X87ControlWord();
    platform::SetX87ControlWord(0x027F);  // 53-bit precision, as new Windows threads start
    ProbeThread thread(false);
    thread.WaitFor();
    platform::SetX87ControlWord(creator);
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(thread.controlWord, platform::kExtendedControlWord);
    volatile long double one = 1;
    EXPECT_EQ(thread.third, one / 3);  // 64-bit significand
#endif
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, AnExceptionStaysWithTheThreadObject) {
    ProbeThread thread(true);
    EXPECT_NO_THROW(thread.WaitFor());
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(Thread, DeletingWaitsForARunningThreadAndSelfFreeingThreadsFreeThemselves) {
    std::atomic<int> ran{0};
    delete new ProbeThread(false, false, &ran);
    EXPECT_EQ(ran, 1);
    new ProbeThread(false, true, &ran);
    while (ran < 2) {
    }
    EXPECT_GE(TThread::ProcessorCount(), 1);
}

TEST(Bitmap, ResizingKeepsWhatStaysAndWhitensWhatIsNew) {
    TBitmap bitmap;
    bitmap.SetHeight(2);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Width(), 0);
    bitmap.SetWidth(3);
    auto word = [&](int i, int r) -> std::uint32_t& { return static_cast<std::uint32_t*>(bitmap.ScanLine(r))[i]; };
    EXPECT_EQ(word(2, 1), 0x00FFFFFFu);
    word(0, 0) = 1;
    word(2, 1) = 2;
    bitmap.SetSize(4, 3);
    EXPECT_EQ(word(0, 0), 1u);
    EXPECT_EQ(word(2, 1), 2u);
    EXPECT_EQ(word(3, 1), 0x00FFFFFFu);
    EXPECT_EQ(word(0, 2), 0x00FFFFFFu);
    EXPECT_EQ(static_cast<char*>(bitmap.ScanLine(1)) - static_cast<char*>(bitmap.ScanLine(0)), 16);
}

TEST(Bitmap, RowsOutsideTheBitmapAreRefused) {
    TBitmap bitmap;
    for (int row : {0, -1}) EXPECT_THROW(bitmap.ScanLine(row), EInvalidGraphicOperation);
    bitmap.SetSize(2, 2);
    for (int row : {-1, 2, 1 << 30}) {
        try {
            bitmap.ScanLine(row);
            FAIL() << row;
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), "Scan line index out of range");
        }
    }
}

TEST(Bitmap, ASizeThatCannotBeHadIsAClearErrorAndChangesNothing) {
    TBitmap bitmap;
    bitmap.SetSize(5, 4);
    for (auto size : {std::pair{100000, 100000}, std::pair{2147483647, 2147483647}}) {
        try {
            bitmap.SetSize(size.first, size.second);
            FAIL() << size.first;
        } catch (const EOutOfResources& e) {
            EXPECT_EQ(e.Message().rfind("Cannot create a bitmap of " + std::to_string(size.first) + " x ", 0), 0u) << e.Message();
        }
        EXPECT_EQ(bitmap.Width(), 5);
        EXPECT_EQ(bitmap.Height(), 4);
        EXPECT_NO_THROW(bitmap.ScanLine(3));
    }
}

struct ExceptionsCaught : ::testing::Test {
    std::vector<std::string> shown;
    void SetUp() override {
        Application->OnException = [this](TObject*, const Exception& e) { shown.push_back(e.Message()); };
    }
    void TearDown() override { Application->OnException = nullptr; }
};

TEST_F(ExceptionsCaught, TimerTicksOneAtATimeAndKeepsRunningAfterAnError) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
        timer.Tick();  // a tick that falls due inside a tick is dropped
        if (ticks == 1) throw EOutOfResources("first tick failed");
        if (ticks == 2) throw 42;
    });
    while (ticks < 3) Application->HandleMessage();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"first tick failed", ""}));
    EXPECT_TRUE(timer.Armed());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
}

TEST(Timer, ArmsOnlyWithAnIntervalAHandlerAndEnabled) {
    TTimer timer(nullptr);
    EXPECT_FALSE(timer.Armed());  // no handler yet
    timer.SetOnTimer([](TObject*) {});
    EXPECT_TRUE(timer.Armed());
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Armed());
    timer.SetInterval(40);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Armed());
}

TEST(Components, OwnerDestroysWhatItOwnsNewestFirst) {
    std::vector<int> order;
    struct Tracked : TComponent {
        Tracked(TComponent* owner, int id, std::vector<int>& order) : TComponent(owner), id(id), order(order) {}
        ~Tracked() override { order.push_back(id); }
        int id;
        std::vector<int>& order;
    };
    auto* owner = new TComponent(nullptr);
    new Tracked(owner, 1, order);
    auto* second = new Tracked(owner, 2, order);
    new Tracked(owner, 3, order);
    delete second;  // leaves its owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete owner;
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

TEST(ErrorBoxText, AddsAFullStopAfterACharacterAboveIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"Disk full", "Disk full."}, {"Done.", "Done."}, {"Why?", "Why?."},
        {"(1)", "(1)"}, {"abc/", "abc/."}, {"Scan line index out of range", "Scan line index out of range."},
        {"''abc'' is not a valid integer value", "''abc'' is not a valid integer value."}, {"x-", "x-"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.first), c.second) << c.first;
}

TEST(SysUtils, ExtractFileDirCutsAtTheLastDelimiter) {
    const std::pair<const char*, const char*> cases[] = {
#ifdef _WIN32
        {R"(C:\Savers\Corvane.scr)", R"(C:\Savers)"}, {R"(C:\Corvane.scr)", R"(C:\)"}, {"C:x.scr", "C:"},
        {R"(\\server\share\a.scr)", R"(\\server\share)"}, {R"(C:\a\\b.scr)", R"(C:\a\\)"}, {"a.scr", ""},
#else
        {"/opt/savers/Corvane.scr", "/opt/savers"}, {"/Corvane.scr", "/"}, {"a.scr", ""}, {"/a//b", "/a//"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFileDir(c.first), c.second) << c.first;
}

TEST(SysUtils, StrToIntAcceptsIntegersAndNamesWhatItRefuses) {
    const std::pair<const char*, int> good[] = {
        {"0", 0}, {"4460", 4460}, {"-12", -12}, {"+7", 7}, {" 42", 42}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"$1F", 31}, {"0x10", 16}, {"0xFFFFFFFF", -1},
    };
    for (const auto& c : good) EXPECT_EQ(StrToInt(c.first), c.second) << c.first;
    for (const char* bad : {"", "abc", "12a", "2147483648", "-2147483649", "0x", "$", "1 ", "0x100000000", "--1", "\xC3\xA9"}) {
        try {
            StrToInt(bad);
            FAIL() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("''") + bad + "'' is not a valid integer value");
        }
    }
}

TEST(SysUtils, LowerCaseLowersOnlyAsciiCapitals) {
    EXPECT_EQ(LowerCase("/S"), "/s");
    EXPECT_EQ(LowerCase("/P 4460 AbC"), "/p 4460 abc");
    EXPECT_EQ(LowerCase("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");  // É stays É
}

TEST(CommandLine, SplitsAtBlanksAndControlCharactersAndHonoursQuotes) {
    using Args = std::vector<String>;
    const std::pair<const char*, Args> cases[] = {
        {"C:\\x\\Corvane.scr", {"C:\\x\\Corvane.scr"}},
        {"Corvane.scr /s", {"Corvane.scr", "/s"}},
        {"\"C:\\Program Files\\Corvane.scr\" /p 4460", {"C:\\Program Files\\Corvane.scr", "/p", "4460"}},
        {"x  \t /c:1234\r\n", {"x", "/c:1234"}},
        {"x \"/s\"", {"x", "/s"}},
        {"x \" /s\"", {"x", " /s"}},
        {"x a\"b c\"d", {"x", "ab cd"}},
        {"x \"\" /s", {"x", "/s"}},
        {"x \"\"\"\" y", {"x", "y"}},
        {"x \"unterminated arg", {"x", "unterminated arg"}},
        {"x \x01/s\x1F", {"x", "/s"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.first), c.second) << c.first;
}

}  // namespace
