// Exactness of the fast row fillers: every kernel against the 80-bit reference, word for word, over frames, phases, angles and geometries.
// Uses the engine's pattern and kernel headers and the x87 set-up of the platform layer; no operating-system header.
//
// This runs in a few seconds on every build. The long sweep (every frame of
// the period, whole frames) is the separate native program
// corvane-exactness-sweep, built with the benchmarks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "AnimationState.h"
#include "FieldKernels.h"
#include "FieldPattern.h"
#include "FieldRowPlan.h"
#include "platform/Fpu.h"

namespace {

using corvane::BandGeometry;
using corvane::FieldKernel;
using corvane::Rotation;

constexpr std::uint32_t kSentinel = 0xA5A5A5A5u;
constexpr std::int32_t kPeriod = 8192;

// The rows a comparison covers: every `step`-th row from `first`, plus `extra`.
struct RowSample {
    std::int32_t first = 0;
    std::int32_t step = 1;
    std::vector<std::int32_t> extra;
};

// A filler under test: one kernel, or the public FillRowFlat/FillRowRotated (then `kernel` is unused);
// with `factors`, rows get the table of K/d factors the test passes, as RenderBand passes its band's.
struct Filler {
    bool dispatch;
    FieldKernel kernel;
    bool factors;
    std::string Name() const {
        return std::string(dispatch ? "dispatch" : corvane::FieldKernelName(kernel)) + (factors ? "+factors" : "");
    }
    void Fill(std::uint32_t* row, std::int32_t r, const BandGeometry& g, bool rotated, Rotation rot,
              const corvane::FactorTable* table) const {
        const corvane::FactorTable* given = factors ? table : nullptr;
        if (dispatch) {
            if (rotated) corvane::FillRowRotated(row, r, g, rot, given);
            else corvane::FillRowFlat(row, r, g, given);
        } else {
            if (rotated) corvane::FillRowRotatedWith(kernel, row, r, g, rot, given);
            else corvane::FillRowFlatWith(kernel, row, r, g, given);
        }
    }
};

// Every fast filler this machine can run, and the dispatch entry points, each without and with factors.
std::vector<Filler> FillersUnderTest() {
    std::vector<Filler> fillers;
    for (const bool factors : {false, true}) {
        fillers.push_back({true, FieldKernel::Reference, factors});
        for (const FieldKernel kernel : corvane::kAllFieldKernels)
            if (kernel != FieldKernel::Reference && corvane::FieldKernelUsable(kernel))
                fillers.push_back({false, kernel, factors});
    }
    return fillers;
}

void FillReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g, bool rotated, Rotation rot) {
    if (rotated) corvane::FillRowRotatedReference(row, r, g, rot);
    else corvane::FillRowFlatReference(row, r, g);
}

// Compares rows of every filler under test with the reference. Reports the
// first few differing words of each filler, and any word written past g.columns.
class Comparer {
public:
    Comparer() : fillers_(FillersUnderTest()), reported_(fillers_.size(), 0) {}

    // `table` defaults to one made for a band of just row r, which covers it exactly.
    void Row(const std::string& what, std::int32_t r, const BandGeometry& g, bool rotated, Rotation rot,
             const corvane::FactorTable* table = nullptr) {
        const std::size_t columns = static_cast<std::size_t>(g.columns);
        expected_.assign(columns, 0);
        FillReference(expected_.data(), r, g, rotated, rot);
        const corvane::FactorTable own = table     ? corvane::FactorTable()
                                         : rotated ? corvane::FactorTable(g, rot, r, r + 1)
                                                   : corvane::FactorTable(g, r, r + 1);
        if (!table) table = &own;
        // Rows that start on a cache line and rows that do not take different
        // stores: every other row compared is one word off a line's start.
        const std::size_t shift = rowsCompared_++ % 2;
        const std::size_t checked = columns + 9;
        for (std::size_t f = 0; f < fillers_.size(); ++f) {
            actual_.assign(checked + 16, kSentinel);
            const auto address = reinterpret_cast<std::uintptr_t>(actual_.data());
            std::uint32_t* const row = actual_.data() + (64 - address % 64) % 64 / 4 + shift;
            fillers_[f].Fill(row, r, g, rotated, rot, table);
            for (std::size_t i = 0; i < checked && reported_[f] < 4; ++i) {
                const std::uint32_t want = i < columns ? expected_[i] : kSentinel;
                if (row[i] == want) continue;
                ++reported_[f];
                ADD_FAILURE() << fillers_[f].Name() << " " << what << (rotated ? " rotated" : " flat") << " pixel ("
                              << i << ", " << r << "): 0x" << std::hex << row[i] << " instead of 0x" << want
                              << (i < columns ? "" : " (past the row's columns)");
            }
        }
    }

    // Sampled rows of a width x height image at one phase and angle, both rotation modes.
    void Image(std::int32_t width, std::int32_t height, std::int32_t phase, float angle, const RowSample& rows,
               const std::string& what) {
        const BandGeometry g{width / 2, height / 2, width, corvane::PhaseFactor(phase)};
        const Rotation rot = corvane::RotationOf(angle);
        for (const bool rotated : {false, true}) {
            for (std::int32_t r = rows.first; r < height; r += rows.step) Row(what, r, g, rotated, rot);
            for (const std::int32_t r : rows.extra) Row(what, r, g, rotated, rot);
        }
    }

    const std::vector<Filler>& Fillers() const { return fillers_; }

private:
    std::vector<Filler> fillers_;
    std::vector<int> reported_;
    std::vector<std::uint32_t> expected_, actual_;
    std::size_t rowsCompared_ = 0;
};

std::string FrameName(std::int32_t width, std::int32_t height, std::uint64_t frame) {
    std::ostringstream out;
    out << width << "x" << height << " frame " << frame;
    return out.str();
}

class FieldFastTest : public ::testing::Test {
protected:
    // The reference needs the x87 unit at 64-bit precision, as every thread of the program has it.
    void SetUp() override { platform::InitThreadFpu(); }
};

TEST_F(FieldFastTest, KernelChoice) {
    EXPECT_TRUE(corvane::FieldKernelUsable(FieldKernel::Reference));
    EXPECT_TRUE(corvane::FieldKernelUsable(FieldKernel::Portable));
    const FieldKernel active = corvane::ActiveFieldKernel();
    EXPECT_TRUE(corvane::FieldKernelUsable(active));
    // The active kernel is the widest usable one.
    for (const FieldKernel kernel : corvane::kAllFieldKernels) {
        if (corvane::FieldKernelUsable(kernel)) {
            EXPECT_GE(static_cast<int>(active), static_cast<int>(kernel));
        }
    }
    // The log names what every comparison below covers, and what this processor cannot run.
    for (const Filler& filler : FillersUnderTest()) std::cout << "[ kernel   ] " << filler.Name() << "\n";
    std::cout << "[ kernel   ] dispatch uses " << corvane::FieldKernelName(active) << "\n";
    for (const FieldKernel kernel : corvane::kAllFieldKernels)
        if (!corvane::FieldKernelUsable(kernel))
            std::cout << "[ kernel   ] " << corvane::FieldKernelName(kernel) << " not usable here: not checked\n";
}

// Pixels where double arithmetic alone truncates to a different word.
TEST_F(FieldFastTest, KnownHardPixels) {
    struct Case {
        std::uint64_t frame;
        std::int32_t i, r;
        std::uint32_t word;
    };
    const Case cases[] = {
        {2188, 1543, 16, 0x000DB83Cu},
        {5127, 1395, 772, 0x006EEEEEu},
    };
    for (const Case& c : cases) {
        const corvane::AnimationState state = corvane::AnimationStateAtFrame(c.frame);
        const BandGeometry g{960, 540, 1920, corvane::PhaseFactor(state.phase)};
        const Rotation rot = corvane::RotationOf(state.angle);
        std::vector<std::uint32_t> row(1920);
        corvane::FillRowRotatedReference(row.data(), c.r, g, rot);
        EXPECT_EQ(row[c.i], c.word) << "reference, frame " << c.frame;
        Comparer compare;
        for (const Filler& filler : compare.Fillers()) {
            std::fill(row.begin(), row.end(), kSentinel);
            filler.Fill(row.data(), c.r, g, true, rot, nullptr);
            EXPECT_EQ(row[c.i], c.word) << filler.Name() << ", frame " << c.frame;
        }
        compare.Row(FrameName(1920, 1080, c.frame), c.r, g, true, rot);
    }
}

// Frames of the animation at the sizes the program meets, from tiny to 4K.
// Small images are compared whole over many frames; large ones on sampled rows.
TEST_F(FieldFastTest, AnimationFramesMatchReference) {
    struct Size {
        std::int32_t width, height;
        std::int32_t frameStep;  // every frameStep-th frame of the period (plus the special frames)
        RowSample rows;
    };
    const Size sizes[] = {
        {1, 1, 1, {}},
        {7, 5, 1, {}},
        {8, 6, 1, {}},
        {335, 231, 257, {}},
        {1920, 1080, 1021, {3, 41, {0, 16, 539, 540, 541, 772, 1079}}},
        {3840, 2160, 2053, {11, 113, {0, 1080, 2159}}},
    };
    // Angle 0 and phase 0 (frame 0), the hard frames, the largest |phase| (4096: phase -32768), the period's end.
    const std::uint64_t special[] = {0, 1, 2188, 4096, 5127, kPeriod - 1};
    Comparer compare;
    for (const Size& size : sizes) {
        std::vector<std::uint64_t> frames(std::begin(special), std::end(special));
        for (std::int32_t f = 2; f < kPeriod; f += size.frameStep) frames.push_back(static_cast<std::uint64_t>(f));
        for (const std::uint64_t frame : frames) {
            const corvane::AnimationState state = corvane::AnimationStateAtFrame(frame);
            compare.Image(size.width, size.height, state.phase, state.angle, size.rows,
                          FrameName(size.width, size.height, frame));
            if (HasFailure()) return;
        }
    }
}

// Phases and angles beyond the animation's course: extreme factors, the axes,
// and tiny or subnormal sines and cosines, where coordinates may need the 80-bit check.
TEST_F(FieldFastTest, PhasesAndAnglesMatchReference) {
    const std::int32_t phases[] = {0, 1, -1, 88, 32767, -32768, 12345};
    const float halfPi = 1.57079637f;
    const float angles[] = {0.0f,          1e-30f,         1e-7f,     0.01f,           0.785398185f,   halfPi,
                            halfPi + 1e-6f, 3.14159274f,   4.71238899f, 6.28318548f, -0.5f, 81.92f, 100000.0f};
    const RowSample rows{0, 7, {}};
    Comparer compare;
    for (const std::int32_t phase : phases)
        for (const float angle : angles) {
            std::ostringstream what;
            what << "phase " << phase << " angle " << angle;
            compare.Image(335, 231, phase, angle, rows, what.str());
            compare.Image(64, 3000, phase, angle, RowSample{0, 97, {}}, what.str() + " tall");
            if (HasFailure()) return;
        }
}

// Rotations the program never computes itself but that the row fillers accept:
// exact axes, signed zeros, subnormal and tiny components.
TEST_F(FieldFastTest, UnusualRotationsMatchReference) {
    const Rotation rotations[] = {{1.0f, 0.0f},     {0.0f, 1.0f},      {-1.0f, 0.0f},  {0.0f, -1.0f},
                                  {-0.0f, 1.0f},    {1.0f, 1e-45f},    {1e-45f, 1.0f}, {1.0f, 3e-8f},
                                  {3e-8f, -1.0f},   {0.6f, 0.8f},      {0.5f, 0.5f},   {0.70710677f, 0.70710677f},
                                  // i * 2^-50 - r: a hair off an integer, seen in extended but not in double
                                  {0x1p-50f, 1.0f}, {1.0f, -0x1p-50f}, {-0x1p-45f, -1.0f}, {0x1p-40f, 0x1p-40f}};
    Comparer compare;
    for (const Rotation rot : rotations)
        for (const std::int32_t phase : {1, -4064, -32768}) {
            const BandGeometry g{960, 540, 1920, corvane::PhaseFactor(phase)};
            std::ostringstream what;
            what << "rotation (" << rot.ca << ", " << rot.sa << ") phase " << phase;
            for (std::int32_t r = 0; r < 1080; r += 29) compare.Row(what.str(), r, g, true, rot);
        }
}

// Row geometries other than a centred full row: partial and tiny column counts
// (every vector tail length), off-centre halves, rows outside the image.
TEST_F(FieldFastTest, RowGeometriesMatchReference) {
    struct Geometry {
        std::int32_t hw, hh, columns;
        std::vector<std::int32_t> rows;
    };
    const Geometry geometries[] = {
        {0, 0, 0, {0, 1}},
        {0, 0, 1, {0, 1, 5}},
        {4, 2, 3, {0, 1, 2, 3, 4, 5}},
        {8, 8, 9, {0, 7, 8, 9, 16}},
        {7, 3, 15, {0, 3, 6}},
        {8, 3, 16, {0, 3, 6}},
        {8, 3, 17, {0, 3, 6}},
        {960, 540, 1000, {0, 540, 1079}},
        {-5, 100, 300, {0, 100, 250}},
        {100, -50, 31, {-20, 0, 49}},
        {500, 500, 23, {-1000, 999, 2000}},
    };
    Comparer compare;
    for (const Geometry& geometry : geometries)
        for (const std::int32_t phase : {88, -32768})
            for (const float angle : {0.0f, 0.37f, 2.5f}) {
                const BandGeometry g{geometry.hw, geometry.hh, geometry.columns, corvane::PhaseFactor(phase)};
                std::ostringstream what;
                what << "geometry (" << g.hw << ", " << g.hh << ", " << g.columns << ") phase " << phase << " angle "
                     << angle;
                for (const std::int32_t r : geometry.rows)
                    for (const bool rotated : {false, true})
                        compare.Row(what.str(), r, g, rotated, corvane::RotationOf(angle));
            }
}

// Images so large that n = u*u + v*v wraps in 32 bits (the rule's defined
// behaviour) and rows right at the edge of where it does not: every kernel
// must still give the reference's words.
TEST_F(FieldFastTest, HugeImagesMatchReference) {
    struct Row {
        std::int32_t width, height, r;
    };
    const Row rows[] = {
        {16384, 16384, 0},     {16384, 16384, 16383}, {16384, 16384, 8192},
        {65535, 2, 1},         {65536, 2, 1},         {92681, 1, 0},        // |u| reaches 46340 / 46341
        {2, 92681, 0},         {2, 92682, 92681},     {80000, 80000, 0},    // corners past 2^31
        {80000, 80000, 40000}, {24000, 24000, 23999}, {70000, 70000, 69999}, // rotated by pi: n crosses 2^31
        {100000, 100000, 3},
    };
    Comparer compare;
    for (const Row& row : rows) {
        const BandGeometry g{row.width / 2, row.height / 2, row.width, corvane::PhaseFactor(-32768)};
        const std::string what = FrameName(row.width, row.height, 0);
        compare.Row(what, row.r, g, false, corvane::RotationOf(0.0f));
        for (const float angle : {0.785398185f, 2.0f, 3.14159274f})
            compare.Row(what, row.r, g, true, corvane::RotationOf(angle));
    }
}

// A band's own table must fit every row of its band the fast fillers take, or
// those rows would quietly divide: the words stay right, the speed is lost.
TEST_F(FieldFastTest, BandTablesCoverTheirRows) {
    // Builds whose double arithmetic is not strict make no tables at all.
    if (!corvane::FieldKernelUsable(FieldKernel::Portable)) GTEST_SKIP() << "double arithmetic is not strict here";
    struct Band {
        std::int32_t width, height, firstRow, lastRow;
    };
    const Band bands[] = {
        {1, 1, 0, 1},          {335, 231, 0, 231},       {1920, 1080, 0, 540},
        {1920, 1080, 540, 1080}, {3840, 2160, 1080, 2160}, {7680, 4320, 0, 2160},
    };
    for (const Band& band : bands)
        for (const std::uint64_t frame : {1u, 2188u, 4096u, 5127u, 8191u}) {
            const corvane::AnimationState state = corvane::AnimationStateAtFrame(frame);
            const BandGeometry g{band.width / 2, band.height / 2, band.width, corvane::PhaseFactor(state.phase)};
            const Rotation rot = corvane::RotationOf(state.angle);
            const corvane::FactorTable flat(g, band.firstRow, band.lastRow);
            const corvane::FactorTable rotated(g, rot, band.firstRow, band.lastRow);
            const std::string what = FrameName(band.width, band.height, frame);
            for (std::int32_t r = band.firstRow; r < band.lastRow; ++r) {
                corvane::fast::FlatRowPlan flatPlan;
                corvane::fast::RotatedRowPlan rotatedPlan;
                ASSERT_TRUE(corvane::fast::PlanFlatRow(r, g, &flat, flatPlan)) << what << " row " << r;
                ASSERT_TRUE(corvane::fast::PlanRotatedRow(r, g, rot, &rotated, rotatedPlan)) << what << " row " << r;
                ASSERT_NE(flatPlan.low, nullptr) << what << " flat row " << r;
                ASSERT_NE(rotatedPlan.low, nullptr) << what << " rotated row " << r;
            }
        }
}

// Factor tables that do not fit a row: one for a band of other rows reaches
// only some of a row's divisors, one for another frame has another K, one for
// the other rotation mode or another angle lacks the room the row's sums need,
// an empty one has none. The fillers must divide there and still give the
// reference's words; every table is offered to flat and rotated rows alike.
TEST_F(FieldFastTest, MismatchedFactorTablesMatchReference) {
    const corvane::AnimationState state = corvane::AnimationStateAtFrame(2188);
    const BandGeometry g{960, 540, 1920, corvane::PhaseFactor(state.phase)};
    const BandGeometry other{960, 540, 1920, corvane::PhaseFactor(state.phase + 1)};
    const Rotation rot = corvane::RotationOf(state.angle);
    const Rotation square = corvane::RotationOf(0.0f);
    struct Table {
        const char* what;
        corvane::FactorTable table;
    };
    const Table tables[] = {
        {"table of the centre row", corvane::FactorTable(g, 540, 541)},
        {"table of the bottom half", corvane::FactorTable(g, 540, 1080)},
        {"table of another frame", corvane::FactorTable(other, 0, 1080)},
        {"rotated table of the centre row", corvane::FactorTable(g, rot, 540, 541)},
        {"rotated table of the top rows", corvane::FactorTable(g, rot, 0, 100)},
        {"rotated table of another frame", corvane::FactorTable(other, rot, 0, 1080)},
        {"rotated table of angle 0", corvane::FactorTable(g, square, 0, 1080)},
        {"empty table", corvane::FactorTable()},
    };
    Comparer compare;
    for (const Table& t : tables) {
        EXPECT_EQ(t.table.Reach() < 0, std::string(t.what) == "empty table") << t.what;
        for (const std::int32_t r : {0, 99, 100, 101, 538, 539, 540, 541, 542, 1000, 1079}) {
            compare.Row(t.what, r, g, false, rot, &t.table);
            compare.Row(t.what, r, g, true, rot, &t.table);
        }
    }
}

}  // namespace
