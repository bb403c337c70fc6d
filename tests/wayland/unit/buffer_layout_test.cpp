// The Wayland buffers' layout: physical sizes from logical size and scale,
// rows and slots in one pool, and the sizes the protocol's 32-bit fields refuse.
#include <gtest/gtest.h>

#include "buffer_layout.h"

namespace {

using platform::wayland::BufferLayout;
using platform::wayland::LayoutBuffers;
using platform::wayland::PhysicalSize;

// A pixel takes 4 bytes and rows have no padding, so 1280 x 800 gives a stride of 5120, a slot of
// 5120 * 800 = 4096000 bytes and a pool of twice that for two slots.
TEST(BufferLayout, RowsSlotsAndPool) {
    struct Case {
        int width, height, slots;
        bool ok;
        int stride;
        std::size_t slotBytes, poolBytes;
        // Where slot 1 starts, which equals slotBytes. It is checked for a single slot too, where
        // it is the end of the pool.
        std::int32_t secondSlot;
    };
    // The limit is 2147483647, the largest signed 32-bit value. 16384 x 16383 stays below it with
    // 2 * 1073676288 = 2147352576. A width of 0x7FFFFFFF already fails on its stride, four times
    // that. In refused rows the zeros after `ok` are fillers that nothing compares.
    const Case cases[] = {
        {1280, 800, 2, true, 5120, 4096000, 8192000, 4096000},
        {2560, 1600, 2, true, 10240, 16384000, 32768000, 16384000},
        {1, 1, 2, true, 4, 4, 8, 4},
        {1024, 768, 1, true, 4096, 3145728, 3145728, 3145728},
        // Two slots of 16384 x 16384 words are 2 GiB: one byte beyond the pool's limit.
        {16384, 16384, 2, false, 0, 0, 0, 0},
        {16384, 16383, 2, true, 65536, 1073676288, 2147352576, 1073676288},
        {0, 800, 2, false, 0, 0, 0, 0},
        {1280, 0, 2, false, 0, 0, 0, 0},
        {-4, 4, 2, false, 0, 0, 0, 0},
        {0x7FFFFFFF, 1, 1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.slots));
        BufferLayout layout;
        String why;
        // ASSERT leaves the whole test at the first wrong verdict, since the checks below would
        // otherwise read a layout that was not filled in.
        ASSERT_EQ(LayoutBuffers(c.width, c.height, c.slots, layout, why), c.ok) << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.slotBytes, c.slotBytes);
        EXPECT_EQ(layout.poolBytes, c.poolBytes);
        EXPECT_EQ(layout.SlotOffset(0), 0);
        EXPECT_EQ(layout.SlotOffset(1), c.secondSlot);
    }
}

TEST(BufferLayout, PhysicalSizeIsLogicalTimesScale) {
    struct Case {
        int width, height, scale120;  // the scale in 120ths
        bool ok;
        int physicalWidth, physicalHeight;
    };
    // A scale of zero or less counts as 1, and an empty size is accepted and stays empty.
    // 0x40000000 at scale 2 is 2147483648, one more than an int holds, so it is refused.
    const Case cases[] = {
        {1280, 800, 120, true, 1280, 800},
        {1280, 800, 240, true, 2560, 1600},
        {1024, 768, 360, true, 3072, 2304},
        {1280, 800, 180, true, 1920, 1200},  // 1.5
        {1536, 960, 150, true, 1920, 1200},  // 1.25
        {1281, 801, 180, true, 1922, 1202},  // 1921.5 and 1201.5: half away from zero
        {1277, 3, 150, true, 1596, 4},       // 1596.25 down, 3.75 up
        {1280, 800, 0, true, 1280, 800},     // no scale told: 1
        {1280, 800, -240, true, 1280, 800},
        {0, 0, 240, true, 0, 0},
        {0x40000000, 1, 240, false, 0, 0},   // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " @" + std::to_string(c.scale120) + "/120");
        // Starting from -1 shows that the function writes its results, even for the 0 x 0 case.
        int w = -1, h = -1;
        ASSERT_EQ(PhysicalSize(c.width, c.height, c.scale120, w, h), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(w, c.physicalWidth);
        EXPECT_EQ(h, c.physicalHeight);
    }
}

}  // namespace
