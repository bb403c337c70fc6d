// corvane-frame: what its command line accepts and refuses, and the files it
// writes, checked against the rule. Portable test code.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "AnimationState.h"
#include "FieldPattern.h"
#include "frame_options.h"
#include "frame_tool.h"

namespace {

using corvane::frame::OutputKind;
using corvane::frame::ParseFrameOptions;

TEST(FrameOptions, AcceptsSizeFrameRotationAndOutput) {
    struct Case {
        std::vector<std::string> args;
        int width, height;
        std::uint64_t frame;
        bool rotation;
        OutputKind kind;
    };
    // Between them the rows fix the tolerant side of the parser: the size's separator and the file
    // extension match in either case ("7X5", "b.RAW"), --rotation may stand before or among the
    // positional arguments, and rotation is on when the option is left out, as in the first row.
    const Case cases[] = {
        {{"1920x1080", "0", "a.png"}, 1920, 1080, 0, true, OutputKind::Png},
        {{"7X5", "8191", "--rotation", "off", "b.RAW"}, 7, 5, 8191, false, OutputKind::Raw},
        {{"--rotation", "on", "1x1", "22918663", "dir.x/c.png"}, 1, 1, 22918663, true, OutputKind::Png},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto o = ParseFrameOptions(c.args, error);
        // An ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->width, c.width);
        EXPECT_EQ(o->height, c.height);
        EXPECT_EQ(o->frame, c.frame);
        EXPECT_EQ(o->rotation, c.rotation);
        EXPECT_EQ(o->kind, c.kind);
    }
}

TEST(FrameOptions, RefusesBadArgumentsWithAReason) {
    // Apart from the empty list, each entry has a single defect: a wrong argument count, a
    // malformed, zero, negative or too large size, a frame that is signed, in exponent form or
    // beyond 64 bits, an output name without a known extension ("png" has no dot), or an option
    // that is unknown or lacks a valid value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"1920x1080", "0"},
        {"1920x1080", "0", "a.png", "extra"},
        {"1920", "0", "a.png"},
        {"0x10", "0", "a.png"},
        {"-5x10", "0", "a.png"},
        {"99999999999x10", "0", "a.png"},
        {"10x10", "-1", "a.png"},
        {"10x10", "1e3", "a.png"},
        {"10x10", "99999999999999999999999", "a.png"},
        {"10x10", "0", "a.bmp"},
        {"10x10", "0", "png"},
        {"10x10", "0", "--rotation", "maybe", "a.png"},
        {"10x10", "0", "a.png", "--rotation"},
        {"10x10", "0", "--fast", "a.png"},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(ParseFrameOptions(args, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
    }
}

}  // namespace

// The tool's files hold exactly the words of the rule, computed here apart
// from the engine with the reference row fillers.
namespace {

// Binary mode keeps Windows from translating line ends inside pixel data. A file that cannot be
// opened gives an empty string, which the callers' checks then reject.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FrameTool, RawFilesHoldTheWordsOfTheRule) {
    struct Case {
        int width, height;
        std::uint64_t frame;
        bool rotation;
    };
    const Case cases[] = {{8, 6, 1, true}, {7, 5, 1, false}, {33, 17, 4096, false}, {40, 30, 2188, true}, {1, 1, 5, true}};
    for (const Case& c : cases) {
        const std::string path = "frame_tool_test.raw";
        const int code = corvane::frame::RunFrameTool(
            {std::to_string(c.width) + "x" + std::to_string(c.height), std::to_string(c.frame), "--rotation",
             c.rotation ? "on" : "off", path},
            stderr);
        ASSERT_EQ(code, 0);
        const std::string bytes = ReadFile(path);
        // Four bytes a pixel with no header or row padding: 33x17 must give exactly 2244 bytes.
        // The indexing below relies on this size.
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(c.width * c.height * 4));
        const corvane::AnimationState state = corvane::AnimationStateAtFrame(c.frame);
        // Integer halves put the centre of an odd size on the truncated half: 7x5 gives 3 and 2.
        corvane::BandGeometry g{c.width / 2, c.height / 2, c.width, corvane::PhaseFactor(state.phase)};
        std::vector<std::uint32_t> row(static_cast<std::size_t>(c.width));
        for (int r = 0; r < c.height; ++r) {
            if (c.rotation) corvane::FillRowRotatedReference(row.data(), r, g, corvane::RotationOf(state.angle));
            else corvane::FillRowFlatReference(row.data(), r, g);
            for (int i = 0; i < c.width; ++i) {
                std::uint32_t word = 0;
                // Words are stored low byte first, rows from the top: in the 8x6 case pixel 2 of
                // row 1 starts at byte (1 * 8 + 2) * 4 = 40. Without the unsigned char cast, a
                // byte of 0x80 or more could sign-extend and set all the higher bits.
                for (int b = 0; b < 4; ++b)
                    word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[static_cast<std::size_t>((r * c.width + i) * 4 + b)])) << (8 * b);
                ASSERT_EQ(word, row[static_cast<std::size_t>(i)]) << "pixel " << i << "," << r << " frame " << c.frame;
            }
        }
        std::remove(path.c_str());
    }
}

TEST(FrameTool, PngFilesAreWritten) {
    const std::string path = "frame_tool_test.png";
    ASSERT_EQ(corvane::frame::RunFrameTool({"64x48", "100", path}, stderr), 0);
    // Only the eight-byte PNG signature is compared, not the pixels.
    EXPECT_EQ(ReadFile(path).substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    std::remove(path.c_str());
}

}  // namespace
