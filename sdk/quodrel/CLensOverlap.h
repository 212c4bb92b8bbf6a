// Finds how far the two halves of a multi-lens picture overlap. The picture
// is reduced to grey levels; candidate overlaps are compared by the mean
// absolute difference of the strips both halves should share, first on a
// picture reduced by the scale factor, then around the best candidate at full
// size. A strip without detail (a blank picture) never matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {
class Mat;
}

class CLensOverlap
{
public:
    struct Result
    {
        bool found = false;
        int overlap = 0; // signed, pixels of the picture
        int difference = 0; // mean difference of the strips, tenths of a level
    };

    static Result Measure(const cv::Mat &picture, float scale, int threshold);

private:
    struct Grey
    {
        int width = 0;
        int height = 0;
        std::vector<float> levels; // row by row
        float at(int x, int y) const { return levels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    };
    struct Candidate
    {
        int overlap = 0;
        double difference = 1e30;
        double detail = 0;
    };

    static Grey ToGrey(const cv::Mat &picture);
    static Grey Reduce(const Grey &grey, int factor);
    // Compares strips for an overlap v of halves of width half; sign +1: the
    // left half's right edge against the right half's left edge, -1 the other
    // way round.
    static Candidate Compare(const Grey &grey, int half, int v, int sign, int stripLimit);
};
