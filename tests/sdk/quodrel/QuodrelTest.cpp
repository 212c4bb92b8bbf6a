// Quodrel's match: the overlap of the two lens halves of generated pictures,
// through the exported function as the multi-lens join dialog calls it.
#include "Quodrel.h"
#include "LensPicture.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(QuodrelTest, MatchFindsTheSignedOverlapOfTheHalves)
{
    struct Case
    {
        int half;
        int height;
        int overlap;
    } cases[] = {
        { 640, 360, 150 },
        { 640, 360, 400 },
        { 640, 360, 10 },
        { 640, 360, -90 },
        { 333, 101, 77 }, // odd sizes: the reduced picture loses a column and a row
        { 960, 540, 240 },
    };
    for (const Case &c : cases) {
        const cv::Mat picture = MakeLensPicture(c.half, c.height, c.overlap, uint32_t(c.overlap + 1000));
        int32_t out[2] = { 0, 0 };
        EXPECT_EQ(match(&picture, out, 2.0f, 120), 1) << c.overlap;
        EXPECT_NEAR(out[1], c.overlap, 2) << c.half << "x" << c.height;
        EXPECT_LE(out[0], 120);
    }
}

TEST(QuodrelTest, PicturesWithoutACommonStripDoNotMatch)
{
    int32_t out[2] = { 0, 0 };
    const cv::Mat empty;
    EXPECT_EQ(match(&empty, out, 2.0f, 120), 0);
    const cv::Mat flat(360, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
    EXPECT_EQ(match(&flat, out, 2.0f, 120), 0);
    const cv::Mat tiny(4, 6, CV_8UC3, cv::Scalar(1, 2, 3));
    EXPECT_EQ(match(&tiny, out, 2.0f, 120), 0);
    const cv::Mat deep(100, 400, CV_16UC3, cv::Scalar(1, 2, 3));
    EXPECT_EQ(match(&deep, out, 2.0f, 120), 0);
    EXPECT_EQ(match(nullptr, out, 2.0f, 120), 0);

    // Two unrelated halves.
    cv::Mat unrelated = MakeLensPicture(640, 360, 0, 1);
    MakeLensPicture(640, 360, 0, 2).colRange(640, 1280).copyTo(unrelated.colRange(640, 1280));
    EXPECT_EQ(match(&unrelated, out, 2.0f, 120), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(QuodrelTest, AWrittenAndReadBackBitmapStillMatches)
{
    // The road of the dialog: the library writes a BMP, imread reads it in colour.
    const std::string path = testing::TempDir() + "quodrel_lens.bmp";
    ASSERT_TRUE(cv::imwrite(path, MakeLensPicture(640, 360, 150)));
    const cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
    std::remove(path.c_str());
    int32_t out[2] = { 0, 0 };
    ASSERT_EQ(match(&picture, out, 2.0f, 120), 1);
    EXPECT_NEAR(out[1], 150, 2);
}

} // namespace
