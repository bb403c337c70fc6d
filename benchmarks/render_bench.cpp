// Rendering speed per pixel: the 80-bit rule as a plain loop, the engine's RenderBand on one thread, its whole RenderFrame.
// Uses the engine and the portable platform headers only; all in one run, which ends with the ratios of RenderBand to the loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnimationState.h"
#include "FieldKernels.h"
#include "FieldPattern.h"
#include "TCorvane.h"
#include "platform/Controls.h"
#include "platform/Fpu.h"

// The benchmarks are built for the native (POSIX) build only.
#include <time.h>
#include <unistd.h>

namespace {

// A frame with a middling phase and angle; its two hard pixels make the
// fallback run too.
constexpr std::uint64_t kFrame = 2188;
constexpr double kFramePeriod = 0.040;  // the engine's timer interval, in seconds

std::int32_t Width(const benchmark::State& state) { return static_cast<std::int32_t>(state.range(0)); }
std::int32_t Height(const benchmark::State& state) { return static_cast<std::int32_t>(state.range(1)); }
bool Rotated(const benchmark::State& state) { return state.range(2) != 0; }
bool Mirrored(const benchmark::State& state) { return state.range(4) != 0; }

// CPU seconds of this thread, or of the whole process (every worker included).
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times each iteration's body in CPU time (of this thread, or of the process
// when the body runs on workers), so that a busy machine's waiting is not
// counted, and at the end reports ns per pixel (and, for whole frames, the
// share of one core that a frame every 40 ms takes) as plain numbers.
class PixelTimer {
public:
    PixelTimer(benchmark::State& state, clockid_t clock = CLOCK_THREAD_CPUTIME_ID) : state_(state), clock_(clock) {}
    template <typename Body>
    void Run(Body body) {
        for (auto _ : state_) {
            const double start = CpuSeconds(clock_);
            body();
            benchmark::ClobberMemory();
            seconds_ += CpuSeconds(clock_) - start;
        }
    }
    void Report(bool frameShare) {
        const double iterations = static_cast<double>(state_.iterations());
        if (iterations == 0) return;
        const double pixels = static_cast<double>(Width(state_)) * Height(state_);
        if (pixels > 0) state_.counters["ns_per_px"] = seconds_ * 1e9 / (iterations * pixels);
        if (frameShare) {
            state_.counters["us_per_frame"] = seconds_ * 1e6 / iterations;
            state_.counters["share_of_40ms"] = seconds_ / iterations / kFramePeriod;
        }
    }

private:
    benchmark::State& state_;
    clockid_t clock_;
    double seconds_ = 0.0;
};

// The rule itself, pixel after pixel, every value in extended: what a
// straightforward renderer does. The band's constants are locals, as such a
// loop would have them.
__attribute__((always_inline)) inline void ReferenceImageBody(std::uint32_t* pixels, std::int32_t width,
                                                              std::int32_t height, const corvane::AnimationState& s,
                                                              bool rotated) {
    const std::int32_t hw = width / 2;
    const std::int32_t hh = height / 2;
    const corvane::Extended k = corvane::PhaseFactor(s.phase);
    const corvane::Rotation rot = corvane::RotationOf(s.angle);
    const corvane::Extended ca = rot.ca;
    const corvane::Extended sa = rot.sa;
    for (std::int32_t r = 0; r < height; ++r) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        if (!rotated) {
            for (std::int32_t i = 0; i < width; ++i) row[i] = corvane::PixelWord(i - hw, r - hh, k);
            continue;
        }
        const corvane::Extended a = static_cast<float>(static_cast<corvane::Extended>(r) * sa);
        const corvane::Extended b = static_cast<float>(static_cast<corvane::Extended>(r) * ca);
        for (std::int32_t i = 0; i < width; ++i) {
            const corvane::Extended fi = i;
            const auto x = static_cast<std::int32_t>(corvane::TruncateLow32(fi * ca - a));
            const auto y = static_cast<std::int32_t>(corvane::TruncateLow32(fi * sa + b));
            row[i] = corvane::PixelWord(x - hw, y - hh, k);
        }
    }
}

// The loop built with the program's own flags. On some processors this x87
// loop runs up to fifty times slower for some code placements; the fixed
// 64-byte alignment keeps the figure from changing with unrelated edits.
__attribute__((aligned(64), noinline)) void ReferenceImage(std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                                 const corvane::AnimationState& s, bool rotated) {
    ReferenceImageBody(pixels, width, height, s, rotated);
}

// The same loop as a compiler allowed SSE3 builds it: each truncation of an
// extended value to an integer is one fisttp instead of two loads of the x87
// control word around a fistp, three to four times faster here. The program's
// builds cannot assume SSE3, but this is the stricter yardstick. x86 only
// (elsewhere its column of ratios reads "-").
#if defined(__x86_64__) || defined(__i386__)
__attribute__((aligned(64), noinline, target("sse3"))) void ReferenceImageSse3(std::uint32_t* pixels, std::int32_t width,
                                                                   std::int32_t height,
                                                                   const corvane::AnimationState& s, bool rotated) {
    ReferenceImageBody(pixels, width, height, s, rotated);
}
#endif

template <void (*Image)(std::uint32_t*, std::int32_t, std::int32_t, const corvane::AnimationState&, bool)>
void BM_Reference(benchmark::State& state) {
    platform::InitThreadFpu();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width(state)) * static_cast<std::size_t>(Height(state)));
    const corvane::AnimationState s = corvane::AnimationStateAtFrame(kFrame);
    PixelTimer timer(state);
    timer.Run([&] {
        Image(pixels.data(), Width(state), Height(state), s, Rotated(state));
        benchmark::DoNotOptimize(pixels.data());
    });
    timer.Report(false);
}

void BM_RenderBand_Reference(benchmark::State& state) { BM_Reference<ReferenceImage>(state); }
#if defined(__x86_64__) || defined(__i386__)
void BM_RenderBand_ReferenceSse3(benchmark::State& state) { BM_Reference<ReferenceImageSse3>(state); }
#endif

// An engine drawing into an image control of the benchmark's size.
struct Engine {
    explicit Engine(const benchmark::State& state) {
        image.SetBounds(0, 0, Width(state), Height(state));
        engine = std::make_unique<TCorvane>(&image, false, TCorvane::SettingsSource::Caller);
        engine->SetRotation(Rotated(state));
        engine->ResizeBitmap();
    }
    TImage image{nullptr};
    std::unique_ptr<TCorvane> engine;
};

void BM_RenderBand(benchmark::State& state) {
    platform::InitThreadFpu();
    Engine e(state);
    const corvane::AnimationState s = corvane::AnimationStateAtFrame(kFrame);
    PixelTimer timer(state);
    timer.Run([&] { e.engine->RenderBand(s.phase, s.angle, 0, Height(state)); });
    state.SetLabel(corvane::FieldKernelName(corvane::ActiveFieldKernel()));
    timer.Report(false);
}

// A whole frame as the programs render it: one worker per processor started,
// run and joined, in the process's CPU time (the workers' included).
void BM_RenderFrame(benchmark::State& state) {
    Engine e(state);
    corvane::SeekAnimationState(corvane::AnimationStateAtFrame(kFrame));
    PixelTimer timer(state, CLOCK_PROCESS_CPUTIME_ID);
    timer.Run([&] { e.engine->RenderFrame(); });
    state.SetLabel(std::to_string(e.engine->ThreadCount()) + " workers, " +
                   corvane::FieldKernelName(corvane::ActiveFieldKernel()));
    timer.Report(true);
}

// What a frame costs besides its pixels: the workers of an image without rows
// are started and joined all the same.
void BM_FrameWorkers(benchmark::State& state) {
    Engine e(state);
    corvane::SeekAnimationState(corvane::AnimationStateAtFrame(kFrame));
    PixelTimer timer(state, CLOCK_PROCESS_CPUTIME_ID);
    timer.Run([&] { e.engine->RenderFrame(); });
    state.SetLabel(std::to_string(e.engine->ThreadCount()) + " workers");
    timer.Report(true);
}

// One row filler kernel over a 1080p image on one thread, to compare the kernels;
// the rows get the image's factor table where RenderBand would give its band's.
// With mirror:1 a flat image is filled as mirrored frames are: the rows down
// to the centre, each copied into its partner below.
void BM_FillRows(benchmark::State& state) {
    platform::InitThreadFpu();
    const auto kernel = static_cast<corvane::FieldKernel>(state.range(3));
    if (!corvane::FieldKernelUsable(kernel)) {
        state.SkipWithError("kernel not usable on this processor");
        return;
    }
    const std::int32_t width = Width(state), height = Height(state);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const corvane::AnimationState s = corvane::AnimationStateAtFrame(kFrame);
    const corvane::BandGeometry g{width / 2, height / 2, width, corvane::PhaseFactor(s.phase)};
    const corvane::Rotation rot = corvane::RotationOf(s.angle);
    PixelTimer timer(state);
    timer.Run([&] {
        const corvane::FactorTable factors = !Rotated(state) ? corvane::FactorTable(g, 0, height)
                                             : corvane::RotatedRowsTakeFactors(kernel) ? corvane::FactorTable(g, rot, 0, height)
                                                                                        : corvane::FactorTable();
        const auto rowAt = [&](std::int32_t r) {
            return pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        };
        if (Mirrored(state)) {
            for (std::int32_t r = 0; r <= g.hh && r < height; ++r) {
                corvane::FillRowFlatWith(kernel, rowAt(r), r, g, &factors);
                const std::int32_t partner = 2 * g.hh - r;
                if (partner > r && partner < height) corvane::FillRowFlatFromMirror(rowAt(partner), partner, g, rowAt(r));
            }
            return;
        }
        for (std::int32_t r = 0; r < height; ++r) {
            if (Rotated(state)) corvane::FillRowRotatedWith(kernel, rowAt(r), r, g, rot, &factors);
            else corvane::FillRowFlatWith(kernel, rowAt(r), r, g, &factors);
        }
    });
    state.SetLabel(corvane::FieldKernelName(kernel));
    timer.Report(false);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "rot"});
    for (const auto& size : {std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{7680, 4320}})
        for (const int rot : {0, 1}) b->Args({size.first, size.second, rot});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

void Kernels(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "rot", "kernel", "mirror"});
    for (const corvane::FieldKernel kernel : corvane::kAllFieldKernels) {
        for (const int rot : {0, 1}) b->Args({1920, 1080, rot, static_cast<int>(kernel), 0});
        b->Args({1920, 1080, 0, static_cast<int>(kernel), 1});
    }
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RenderBand_Reference)->Apply(Sizes);
#if defined(__x86_64__) || defined(__i386__)
BENCHMARK(BM_RenderBand_ReferenceSse3)->Apply(Sizes);
#endif
BENCHMARK(BM_RenderBand)->Apply(Sizes);
BENCHMARK(BM_RenderFrame)->Apply(Sizes);
BENCHMARK(BM_FrameWorkers)->ArgNames({"w", "h", "rot"})->Args({1920, 0, 0})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRows)->Apply(Kernels);

// The console output, followed by the ratios the figures are for: how many
// times faster than each reference RenderBand is on one thread, per size and
// rotation mode, from the median ns per pixel of each benchmark's runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own console output.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const auto found = run.counters.find("ns_per_px");
            if (found == run.counters.end()) continue;
            figures_[run.run_name.args][run.run_name.function_name].push_back(found->second.value);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (auto& [args, byName] : figures_) {
            const double band = Median(byName["BM_RenderBand"]);
            if (band <= 0.0) continue;
            if (!header) {
                GetOutputStream() << "\nRenderBand on one thread, times faster than the reference loop"
                                     " (product's flags / with SSE3):\n";
                header = true;
            }
            GetOutputStream() << "  " << args << ": " << Ratio(byName["BM_RenderBand_Reference"], band) << " / "
                              << Ratio(byName["BM_RenderBand_ReferenceSse3"], band) << "\n";
        }
        ComparePairs("Rotated rows per pixel, times the flat ones (one thread, each kernel)", "rot:0", "rot:1", "");
        ComparePairs("Flat images from their upper half, time per pixel as a share of every row filled"
                     " (one thread, each kernel)",
                     "mirror:0", "mirror:1", "rot:0");
    }

private:
    // How many times `band` ns per pixel is faster than the median of `reference`, or "-" without runs.
    static std::string Ratio(const std::vector<double>& reference, double band) {
        const double ns = Median(reference);
        if (ns <= 0.0) return "-";
        std::ostringstream out;
        out << std::fixed << std::setprecision(2) << ns / band;
        return out.str();
    }

    // Under `title`, for each BM_FillRows size whose arguments hold `from` (and
    // `also`), the run with `to` in its place against it, per pixel.
    void ComparePairs(const char* title, const std::string& from, const std::string& to, const std::string& also) {
        bool header = false;
        for (auto& [args, byName] : figures_) {
            const auto at = args.find(from);
            if (at == std::string::npos || args.find(also) == std::string::npos || byName["BM_FillRows"].empty())
                continue;
            std::string pairedArgs = args;
            pairedArgs.replace(at, from.size(), to);
            const auto paired = figures_.find(pairedArgs);
            if (paired == figures_.end()) continue;
            const double base = Median(byName["BM_FillRows"]);
            if (base <= 0.0) continue;
            if (!header) {
                GetOutputStream() << "\n" << title << ":\n";
                header = true;
            }
            GetOutputStream() << "  " << args << ": " << Ratio(paired->second["BM_FillRows"], base) << "\n";
        }
    }

    static double Median(std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    // ns per pixel by size and rotation, then by benchmark.
    std::map<std::string, std::map<std::string, std::vector<double>>> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    // Another --benchmark_format keeps the library's own reporter.
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") console = false;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter ratios;
    if (console) benchmark::RunSpecifiedBenchmarks(&ratios);
    else benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
