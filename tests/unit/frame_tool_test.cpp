// corvane-frame's command line: what it accepts and what it refuses.
// Pure parsing; no platform code.
#include <gtest/gtest.h>

#include "frame_options.h"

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
    const Case cases[] = {
        {{"1920x1080", "0", "a.png"}, 1920, 1080, 0, true, OutputKind::Png},
        {{"7X5", "8191", "--rotation", "off", "b.RAW"}, 7, 5, 8191, false, OutputKind::Raw},
        {{"--rotation", "on", "1x1", "22918663", "dir.x/c.png"}, 1, 1, 22918663, true, OutputKind::Png},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto o = ParseFrameOptions(c.args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->width, c.width);
        EXPECT_EQ(o->height, c.height);
        EXPECT_EQ(o->frame, c.frame);
        EXPECT_EQ(o->rotation, c.rotation);
        EXPECT_EQ(o->kind, c.kind);
    }
}

TEST(FrameOptions, RefusesBadArgumentsWithAReason) {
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
