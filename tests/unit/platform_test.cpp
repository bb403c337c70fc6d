// The platform layer's portable contract: threads and their floating-point
// state, bitmaps, timers, exception display, paths, numbers and the command
// line rule. Runs natively and, in the win64 build, under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#if !defined(_WIN32)
#include <pthread.h>
#include <time.h>
#endif

#include "common/command_line.h"
#include "platform/Application.h"
#include "platform/Fpu.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "message_pump.h"

namespace {

// Records what its thread saw, or fails as asked.
class ProbeThread final : public TThread {
public:
    // The thread starts inside the constructor, as its last step: by then the flags and counters
    // that Execute reads are set, and as the class is final no derived part is still to be built.
    explicit ProbeThread(bool fail, bool selfFree = false, std::atomic<int>* ran = nullptr,
                         std::atomic<int>* destroyed = nullptr)
        : FFail(fail), FRan(ran), FDestroyed(destroyed) {
        // Set before Start, since the thread may reach its end before the constructor returns.
        FreeOnTerminate = selfFree;
        Start();
    }
    ~ProbeThread() override {
        // Execute uses this object's members, so the destructor lets it end before they go. The
        // count is raised after that, so a raised count also means that the run is over.
        AwaitEnd();
        if (FDestroyed) ++*FDestroyed;
    }
    unsigned short controlWord = 0;
    std::uint64_t armControl = 0;
    long double third = 0;

protected:
    void Execute() override {
        controlWord = platform::X87ControlWord();
        armControl = platform::ArmControlRegister();
        // volatile keeps the compiler from working out the quotient itself, so the division is
        // done at run time with the precision the thread really has.
        volatile long double one = 1;
        third = one / 3;
        if (FRan) ++*FRan;
        if (FFail) throw std::runtime_error("band failed");
    }

private:
    bool FFail;
    std::atomic<int>* FRan;
    std::atomic<int>* FDestroyed;
};

// The number of logical processors as the system tells it outside the
// platform layer: Windows' NUMBER_OF_PROCESSORS, Linux's list of processors.
int SystemProcessorCount() {
#ifdef _WIN32
    if (const char* n = std::getenv("NUMBER_OF_PROCESSORS")) return std::atoi(n);
    return static_cast<int>(std::thread::hardware_concurrency());
#else
    // Counts the lines that begin with "processor"; a file that cannot be opened gives 0, which
    // the caller's ASSERT_GE refuses.
    std::ifstream cpuinfo("/proc/cpuinfo");
    int count = 0;
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("processor", 0) == 0) ++count;
    return count;
#endif
}

TEST(Thread, StartsWithTheX87UnitAtFullPrecisionWhateverItsCreatorUses) {
    const unsigned short creator = platform::X87ControlWord();
    platform::SetX87ControlWord(0x027F);  // 53-bit precision, as new Windows threads start
    ProbeThread thread(false);
    thread.WaitFor();
    // Put back before the checks, because one / 3 below is worked out on this thread: at 53 bits
    // it would differ from the quotient of a thread at full precision.
    platform::SetX87ControlWord(creator);
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(thread.controlWord, platform::kExtendedControlWord);
    volatile long double one = 1;
    EXPECT_EQ(thread.third, one / 3);  // 64-bit significand
#endif
#if defined(__aarch64__)
    EXPECT_EQ(thread.armControl & platform::kArmControlMask, platform::kArmControlValue);
#endif
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, AnExceptionStaysWithTheThreadObject) {
    ProbeThread thread(true);
    EXPECT_NO_THROW(thread.WaitFor());
    // Asserted, not expected, since rethrow_exception must not be given a null pointer.
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(Thread, DeletingWaitsForARunningThreadAndSelfFreeingThreadsFreeThemselves) {
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    // The delete may come before the new thread has begun to run; both counts must be 1 all the
    // same, because the destructor waits for the end of Execute.
    delete new ProbeThread(false, false, &ran, &destroyed);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(destroyed, 1);
    new ProbeThread(false, true, &ran, &destroyed);  // nobody here deletes it
    EXPECT_TRUE(WaitUntil([&] { return destroyed == 2; })) << "the self-freeing thread was never destroyed";
    EXPECT_EQ(ran, 2);
}

TEST(Thread, ProcessorCountIsTheSystemsCountOfLogicalProcessors) {
    const int system = SystemProcessorCount();
    ASSERT_GE(system, 1);
    EXPECT_EQ(TThread::ProcessorCount(), system);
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
    // Rows follow each other downwards in memory without a gap: 4 pixels of 4 bytes put row 1
    // exactly 16 bytes after row 0.
    EXPECT_EQ(static_cast<char*>(bitmap.ScanLine(1)) - static_cast<char*>(bitmap.ScanLine(0)), 16);
}

TEST(Bitmap, RowsOutsideTheBitmapAreRefused) {
    TBitmap bitmap;
    for (int row : {0, -1}) EXPECT_THROW(bitmap.ScanLine(row), EInvalidGraphicOperation);
    bitmap.SetSize(2, 2);
    // One before the first row, one past the last, and a row so far off that its byte offset, 2^30
    // times 8, would wrap to 0 in 32 bits and pass for row 0 if the index itself were not checked.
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
    // Both sizes would look possible if their bytes were counted in 32 bits: 100000 x 100000 x 4
    // is 40000000000, which wraps to 1345294336, and the second pair wraps to 4.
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
        // The handler keeps a pointer to this fixture, while Application outlives it, so TearDown
        // has to take the handler away.
        Application->OnException = [this](TObject*, const Exception& e) { shown.push_back(e.Message()); };
    }
    void TearDown() override { Application->OnException = nullptr; }
};

TEST_F(ExceptionsCaught, TimerTicksOneAtATimeAndKeepsRunningAfterAnError) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(1);
    // Tick 1 throws an Exception, whose message is shown; tick 2 throws an int, which has no
    // message and is shown as an empty string; tick 3 returns normally and ends the pump. A nested
    // Tick that got through would raise the count past 3.
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
        timer.Tick();  // a tick that falls due inside a tick is dropped
        if (ticks == 1) throw EOutOfResources("first tick failed");
        if (ticks == 2) throw 42;
    });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; })) << ticks << " ticks";
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"first tick failed", ""}));
    EXPECT_TRUE(timer.Armed());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
}

TEST(Timer, AReportThatFailsNeitherLeavesTheTickNorLeavesTheTimerInsideIt) {
    // Fails while it reports a failure, so a second exception starts while the first is being
    // handled; neither may reach the caller of Tick.
    Application->OnException = [](TObject*, const Exception&) { throw std::runtime_error("the report failed too"); };
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetOnTimer([&](TObject*) {
        ++ticks;
        throw EOutOfResources("tick failed");
    });
    EXPECT_NO_THROW(timer.Tick());
    EXPECT_NO_THROW(timer.Tick());  // not dropped as if the first were still running
    Application->OnException = nullptr;
    EXPECT_EQ(ticks, 2);
}

#if !defined(_WIN32)
// Counts the processor time of the calling thread alone, so work on other threads does not spoil
// the measure.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The headless loop sleeps until its next timer instead of polling for it.
TEST(Timer, WaitingForTheNextTickSleeps) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(300);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    const double cpuBefore = ThreadCpuSeconds();
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - before;
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    // The lower bound shows that the loop really waited, with 50 ms left for coarse timers; the
    // upper one lets it work for less than a quarter of the wait, about 75 ms of 300.
    EXPECT_GE(waited.count(), 0.25);
    EXPECT_LT(cpu, waited.count() / 4) << "the loop burnt " << cpu << " s of processor time in " << waited.count() << " s";
}

// With no timer at all nothing can arrive, and the loop waits as GetMessage
// does, without returning and without burning the processor. The thread is
// left waiting until the process ends.
TEST(Timer, ALoopWithoutTimersWaitsInsteadOfSpinning) {
    // Static because the detached thread goes on after the test returns; locals would be gone
    // while it still waits.
    static std::atomic<bool> returned{false};
    static std::atomic<bool> started{false};
    static clockid_t clock{};
    std::thread([] {
        pthread_getcpuclockid(pthread_self(), &clock);
        // Set after the clock is fetched: the test reads clock once it sees started, and the
        // atomic store makes the earlier write visible to it.
        started = true;
        Application->HandleMessage();
        returned = true;
    }).detach();
    ASSERT_TRUE(WaitUntil([] { return started.load(); }));
    timespec before{}, after{};
    clock_gettime(clock, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_gettime(clock, &after);
    EXPECT_FALSE(returned) << "HandleMessage returned without a message";
    const double cpu = static_cast<double>(after.tv_sec - before.tv_sec) + static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(cpu, 0.05) << "the waiting loop burnt " << cpu << " s of processor time in 0.3 s";
}
#endif

TEST(Timer, ArmsOnlyWithAnIntervalAHandlerAndEnabled) {
    TTimer timer(nullptr);
    EXPECT_FALSE(timer.Armed());  // no handler yet
    // Setting the handler alone arms the timer, so a new one must already be enabled and have an
    // interval other than 0.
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
    // 2 goes first by its own delete; the owner then destroys the rest from the newest, 3 before
    // 1. Were 2 still on the list, it would be destroyed twice.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

TEST(ErrorBoxText, AddsAFullStopAfterACharacterAboveIt) {
    // The last character is compared with the full stop by its code, 0x2E: "/" (0x2F), "?" (0x3F)
    // and letters lie above it and get one, while ")" (0x29), "-" (0x2D) and the full stop itself
    // do not. Empty text stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"Disk full", "Disk full."}, {"Done.", "Done."}, {"Why?", "Why?."},
        {"(1)", "(1)"}, {"abc/", "abc/."}, {"Scan line index out of range", "Scan line index out of range."},
        {"''abc'' is not a valid integer value", "''abc'' is not a valid integer value."}, {"x-", "x-"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.first), c.second) << c.first;
}

TEST(SysUtils, ExtractFileDirCutsAtTheLastDelimiter) {
    // The last delimiter is cut off with the file name, save where it stands for a root, as in
    // "/", or follows another delimiter, as in "/a//". A name without a delimiter gives an empty
    // directory. On Windows the colon ends a directory too, and stays.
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
    // Hexadecimal digits may fill all 32 bits, so 0xFFFFFFFF is -1, while decimal must fit the
    // signed range. The smallest int is written as a subtraction because 2147483648 is no int
    // literal.
    const std::pair<const char*, int> good[] = {
        {"0", 0}, {"4460", 4460}, {"-12", -12}, {"+7", 7}, {" 42", 42}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"$1F", 31}, {"0x10", 16}, {"0xFFFFFFFF", -1},
    };
    for (const auto& c : good) EXPECT_EQ(StrToInt(c.first), c.second) << c.first;
    // A blank is taken before the number but not after it. Both decimal limits are passed by one,
    // and 0x100000000 needs a 33rd bit.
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
    // Quotes switch the splitting off and on and are dropped themselves, so a"b c"d is one
    // argument, and a quote left open runs to the end of the line. An argument with nothing in it
    // is left out, so "" before /s leaves /s the first one after the program.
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
