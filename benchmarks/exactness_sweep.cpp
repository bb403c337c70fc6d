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

std::atomic<std::int64_t> nextFrame{0};
std::atomic<std::uint64_t> compared{0}, mismatches{0};
std::mutex printLock;

void CompareFrame(const Sweep& sweep, std::int64_t frame, const std::vector<corvane::FieldKernel>& kernels) {
    const corvane::AnimationState s = corvane::AnimationStateAtFrame(static_cast<std::uint64_t>(frame));
    const corvane::BandGeometry g{sweep.width / 2, sweep.height / 2, sweep.width, corvane::PhaseFactor(s.phase)};
    const corvane::Rotation rot = corvane::RotationOf(s.angle);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(sweep.width)), actual(expected.size());
    std::uint64_t count = 0;
    for (const bool rotated : {false, true}) {
        for (std::int32_t r = 0; r < sweep.height; ++r) {
            if (rotated) corvane::FillRowRotatedReference(expected.data(), r, g, rot);
            else corvane::FillRowFlatReference(expected.data(), r, g);
            for (const corvane::FieldKernel kernel : kernels) {
                if (rotated) corvane::FillRowRotatedWith(kernel, actual.data(), r, g, rot);
                else corvane::FillRowFlatWith(kernel, actual.data(), r, g);
                count += actual.size();
                for (std::size_t i = 0; i < actual.size(); ++i) {
                    if (actual[i] == expected[i]) continue;
                    if (mismatches.fetch_add(1) < 100) {
                        const std::lock_guard<std::mutex> hold(printLock);
                        std::printf("frame %lld %s %s pixel (%zu, %d): 0x%08x, reference 0x%08x\n",
                                    static_cast<long long>(frame), rotated ? "rotated" : "flat",
                                    corvane::FieldKernelName(kernel), i, r, actual[i], expected[i]);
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
