// The exhaustive check of the fast row fillers: every usable kernel against the 80-bit reference on whole frames, every frame of the period.
// Native tool built with the benchmarks; uses the engine and its platform's x87 set-up, and standard threads.
//
// Usage: corvane-exactness-sweep [width height [first last [step]]]
// Defaults: 1920 1080 0 8191 1. Frames are split between the processors; the
// program prints every differing word (up to a limit) and exits 1 if any.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "AnimationState.h"
#include "FieldKernels.h"
#include "FieldPattern.h"
#include "platform/Fpu.h"

namespace {

struct Sweep {
    std::int32_t width = 1920, height = 1080;
    std::int64_t first = 0, last = 8191, step = 1;
};

// The rule pixel by pixel, exactly as the engine's reference fillers state it.
// The sweep keeps its own copy at a fixed 64-byte alignment: on some
// processors this x87 loop runs up to fifty times slower for some code
// placements, which turns minutes into an hour. Every frame also checks a row
// of it against the engine's FillRowFlatReference / FillRowRotatedReference.
__attribute__((aligned(64))) void ReferenceRow(std::uint32_t* row, std::int32_t r, const corvane::BandGeometry g,
                                               bool rotated, corvane::Rotation rot) {
    if (!rotated) {
        for (std::int32_t i = 0; i < g.columns; ++i) row[i] = corvane::PixelWord(i - g.hw, r - g.hh, g.k);
        return;
    }
    const corvane::Extended ca = rot.ca;
    const corvane::Extended sa = rot.sa;
    const corvane::Extended a = static_cast<float>(static_cast<corvane::Extended>(r) * sa);
    const corvane::Extended b = static_cast<float>(static_cast<corvane::Extended>(r) * ca);
    for (std::int32_t i = 0; i < g.columns; ++i) {
        const corvane::Extended fi = static_cast<corvane::Extended>(i);
        const auto x = static_cast<std::int32_t>(corvane::TruncateLow32(fi * ca - a));
        const auto y = static_cast<std::int32_t>(corvane::TruncateLow32(fi * sa + b));
        row[i] = corvane::PixelWord(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(g.hw)),
                                    static_cast<std::int32_t>(static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(g.hh)),
                                    g.k);
    }
}

std::atomic<std::int64_t> nextFrame{0};
std::atomic<std::uint64_t> compared{0}, mismatches{0};
std::mutex printLock;

// A row in `room` (16 words longer than a row) that starts `shift` words past a 64-byte boundary.
std::uint32_t* Placed(std::vector<std::uint32_t>& room, std::size_t shift) {
    const auto address = reinterpret_cast<std::uintptr_t>(room.data());
    return room.data() + (64 - address % 64) % 64 / 4 + shift;
}

void CompareFrame(const Sweep& sweep, std::int64_t frame, const std::vector<corvane::FieldKernel>& kernels) {
    const corvane::AnimationState s = corvane::AnimationStateAtFrame(static_cast<std::uint64_t>(frame));
    const corvane::BandGeometry g{sweep.width / 2, sweep.height / 2, sweep.width, corvane::PhaseFactor(s.phase)};
    const corvane::Rotation rot = corvane::RotationOf(s.angle);
    // Each kernel runs twice: dividing, and with the frame's table of K/d factors.
    const corvane::FactorTable flatFactors(g, 0, sweep.height);
    const corvane::FactorTable rotatedFactors(g, rot, 0, sweep.height);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(sweep.width)), actual(expected.size()),
        placed(expected.size() + 16);
    std::uint64_t count = 0;
    for (const bool rotated : {false, true}) {
        // The copy of the rule against the engine's reference, on one row of the frame.
        const std::int32_t checkRow = static_cast<std::int32_t>(frame % sweep.height);
        if (rotated) corvane::FillRowRotatedReference(actual.data(), checkRow, g, rot);
        else corvane::FillRowFlatReference(actual.data(), checkRow, g);
        ReferenceRow(expected.data(), checkRow, g, rotated, rot);
        if (actual != expected) {
            const std::lock_guard<std::mutex> hold(printLock);
            std::printf("frame %lld: the sweep's copy of the rule differs from the engine's reference in row %d\n",
                        static_cast<long long>(frame), checkRow);
            mismatches += 1;
        }
        for (std::int32_t r = 0; r < sweep.height; ++r) {
            ReferenceRow(expected.data(), r, g, rotated, rot);
            for (const corvane::FieldKernel kernel : kernels)
            for (const corvane::FactorTable* table :
                 {static_cast<const corvane::FactorTable*>(nullptr), rotated ? &rotatedFactors : &flatFactors}) {
                // Odd rows start one word past a cache line, even rows on one, as the two kinds of stores need.
                std::uint32_t* const row = Placed(placed, r % 2);
                if (rotated) corvane::FillRowRotatedWith(kernel, row, r, g, rot, table);
                else corvane::FillRowFlatWith(kernel, row, r, g, table);
                count += expected.size();
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    if (row[i] == expected[i]) continue;
                    if (mismatches.fetch_add(1) < 100) {
                        const std::lock_guard<std::mutex> hold(printLock);
                        std::printf("frame %lld %s %s%s pixel (%zu, %d): 0x%08x, reference 0x%08x\n",
                                    static_cast<long long>(frame), rotated ? "rotated" : "flat",
                                    corvane::FieldKernelName(kernel), table ? "+factors" : "", i, r, row[i],
                                    expected[i]);
                    }
                }
            }
        }
    }
    compared += count;
}

void Worker(const Sweep& sweep, const std::vector<corvane::FieldKernel>& kernels) {
    platform::InitThreadFpu();
    for (;;) {
        const std::int64_t k = nextFrame.fetch_add(1);
        const std::int64_t frame = sweep.first + k * sweep.step;
        if (frame > sweep.last) return;
        CompareFrame(sweep, frame, kernels);
        if (frame % 256 == 0) {
            const std::lock_guard<std::mutex> hold(printLock);
            std::printf("frame %lld done\n", static_cast<long long>(frame));
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Sweep sweep;
    if (argc != 1 && argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s [width height [first last [step]]]\n", argv[0]);
        return 2;
    }
    if (argc >= 3) {
        sweep.width = std::atoi(argv[1]);
        sweep.height = std::atoi(argv[2]);
    }
    if (argc >= 5) {
        sweep.first = std::atoll(argv[3]);
        sweep.last = std::atoll(argv[4]);
    }
    if (argc == 6) sweep.step = std::max(1LL, std::atoll(argv[5]));
    if (sweep.width < 1 || sweep.height < 1) {
        std::fprintf(stderr, "width and height must be positive\n");
        return 2;
    }
    std::vector<corvane::FieldKernel> kernels;
    for (const corvane::FieldKernel kernel : corvane::kAllFieldKernels)
        if (kernel != corvane::FieldKernel::Reference && corvane::FieldKernelUsable(kernel)) kernels.push_back(kernel);
    std::printf("%dx%d, frames %lld..%lld step %lld, kernels:", sweep.width, sweep.height,
                static_cast<long long>(sweep.first), static_cast<long long>(sweep.last),
                static_cast<long long>(sweep.step));
    for (const corvane::FieldKernel kernel : kernels) std::printf(" %s", corvane::FieldKernelName(kernel));
    std::printf("\n");
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(Worker, std::cref(sweep), std::cref(kernels));
    for (std::thread& t : pool) t.join();
    std::printf("%llu words compared, %llu differ\n", static_cast<unsigned long long>(compared.load()),
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? 0 : 1;
}
