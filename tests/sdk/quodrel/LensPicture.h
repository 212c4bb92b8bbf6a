// Pictures of a two-lens camera for the overlap tests: one random scene with
// detail at every scale, cut into a left and a right half that share a given
// number of columns (negative: the halves share them the other way round).
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <random>

inline cv::Mat MakeLensPicture(int half, int height, int overlap, uint32_t seed = 7)
{
    const int shared = overlap < 0 ? -overlap : overlap;
    const int sceneWidth = 2 * half - shared;
    // Blocks of 3 to 9 pixels in random colours, plus a little noise.
    std::mt19937 random(seed);
    cv::Mat scene(height, sceneWidth, CV_8UC3);
    std::uniform_int_distribution<int> level(0, 255);
    std::uniform_int_distribution<int> block(3, 9);
    for (int y = 0; y < height;) {
        const int rows = block(random);
        for (int x = 0; x < sceneWidth;) {
            const int columns = block(random);
            const cv::Vec3b colour(uint8_t(level(random)), uint8_t(level(random)), uint8_t(level(random)));
            for (int dy = 0; dy < rows && y + dy < height; ++dy)
                for (int dx = 0; dx < columns && x + dx < sceneWidth; ++dx)
                    scene.at<cv::Vec3b>(y + dy, x + dx) = colour;
            x += columns;
        }
        y += rows;
    }
    std::uniform_int_distribution<int> noise(-2, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < sceneWidth; ++x)
            for (int c = 0; c < 3; ++c)
                scene.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uint8_t>(scene.at<cv::Vec3b>(y, x)[c] + noise(random));
    // The left lens sees the scene's first half columns, the right lens the
    // last half; with a negative overlap they sit the other way round.
    cv::Mat picture(height, 2 * half, CV_8UC3);
    const cv::Mat first = scene.colRange(0, half);
    const cv::Mat last = scene.colRange(sceneWidth - half, sceneWidth);
    (overlap < 0 ? last : first).copyTo(picture.colRange(0, half));
    (overlap < 0 ? first : last).copyTo(picture.colRange(half, 2 * half));
    return picture;
}
