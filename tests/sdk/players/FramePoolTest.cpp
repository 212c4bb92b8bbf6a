// The port's pool of spare frames: how many it keeps, and of what size.
#include "FramePool.h"

#include <gtest/gtest.h>

using playcore::FramePool;
using playcore::MediaFrame;

TEST(FramePool, KeepsOrdinaryFramesAndLetsTheLargeOnesGo)
{
    FramePool pool;
    // A stream's key frame, then its ordinary frames, through one spare:
    // the buffer that held the key frame is not kept for the small ones.
    std::unique_ptr<MediaFrame> frame = pool.Take();
    frame->Resize(300 * 1024);
    pool.Give(std::move(frame));
    EXPECT_EQ(pool.Spares(), 0u);
    EXPECT_EQ(pool.SpareBytes(), 0u);

    for (int i = 0; i < 100; ++i) {
        frame = pool.Take();
        frame->Resize(size_t(4000 + i));
        pool.Give(std::move(frame));
    }
    EXPECT_EQ(pool.Spares(), 1u);
    EXPECT_LE(pool.SpareBytes(), FramePool::kSpareBytes);

    // A spare that held a key frame under the bound, then a small frame: its
    // buffer is not kept at the key frame's size for the small ones.
    frame = pool.Take();
    frame->Resize(40 * 1024);
    pool.Give(std::move(frame));
    EXPECT_GE(pool.SpareBytes(), size_t(40 * 1024));
    frame = pool.Take();
    frame->Resize(2000);
    pool.Give(std::move(frame));
    EXPECT_EQ(pool.Spares(), 0u);

    // A frame exactly at the bound is kept; the pool holds at most its count.
    std::vector<std::unique_ptr<MediaFrame>> taken;
    for (size_t i = 0; i < FramePool::kSpares + 8; ++i) {
        taken.push_back(pool.Take());
        taken.back()->Resize(FramePool::kSpareBytes - MediaFrame::kPadding);
    }
    for (auto &held : taken)
        pool.Give(std::move(held));
    EXPECT_EQ(pool.Spares(), FramePool::kSpares);
    EXPECT_LE(pool.SpareBytes(), FramePool::kSpares * FramePool::kSpareBytes);

    pool.Clear();
    EXPECT_EQ(pool.Spares(), 0u);
}
