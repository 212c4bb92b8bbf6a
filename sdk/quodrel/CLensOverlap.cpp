/*
 * Estimates how many columns the left and right halves of a picture share, and in which direction.
 * The picture becomes a float grey image; a reduced copy is searched over its possible overlaps in
 * both directions, and the winner narrows a second search at full size. Both passes score an
 * overlap with the same strip comparison and skip strips with too little variation. No state
 * outlives a call, and an unsupported picture turns into an empty grey image that ends as no
 * match.
 */
#include "CLensOverlap.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCoarseStrip = 32;
constexpr int kFineStrip = 64;
constexpr int kMinOverlap = 2;
// A strip whose levels vary less than this (standard deviation) shows no
// detail to match.
constexpr double kMinDetail = 2.0;

} // namespace

CLensOverlap::Grey CLensOverlap::ToGrey(const cv::Mat &picture)
{
    Grey grey;
    const int channels = picture.channels();
    // The rows are read as uint8_t below, so another depth would be misread. The Grey returned
    // here has width 0, which stops Measure at its half-width check.
    if (picture.empty() || picture.depth() != CV_8U || picture.dims != 2 || channels < 1 || channels > 4)
        return grey;
    grey.width = picture.cols;
    grey.height = picture.rows;
    grey.levels.resize(size_t(grey.width) * size_t(grey.height));
    // Colour channels weigh alike: only differences matter, not brightness.
    const int colours = channels == 4 ? 3 : channels;
    for (int y = 0; y < grey.height; ++y) {
        const uint8_t *row = picture.ptr<uint8_t>(y);
        float *out = &grey.levels[size_t(y) * size_t(grey.width)];
        for (int x = 0; x < grey.width; ++x) {
            int sum = 0;
            for (int c = 0; c < colours; ++c)
                sum += row[x * channels + c];
            out[x] = float(sum) / float(colours);
        }
    }
    return grey;
}

CLensOverlap::Grey CLensOverlap::Reduce(const Grey &grey, int factor)
{
    if (factor <= 1)
        return grey;
    Grey small;
    small.width = grey.width / factor;
    // Integer division drops leftover columns and rows: a width of 1001 at factor 4 gives 250
    // columns, and the last source column is not read.
    small.height = grey.height / factor;
    small.levels.assign(size_t(small.width) * size_t(small.height), 0.0f);
    const float area = float(factor * factor);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            float sum = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    sum += grey.at(x * factor + dx, y * factor + dy);
            small.levels[size_t(y) * size_t(small.width) + size_t(x)] = sum / area;
        }
    }
    return small;
}

CLensOverlap::Candidate CLensOverlap::Compare(const Grey &grey, int half, int v, int sign, int stripLimit)
{
    // Overlap v: column j of the right half shows what column half - v + j of
    // the left half shows (sign +1); with sign -1 the halves swap roles.
    const int strip = std::min(v, stripLimit);
    // With half 100 and v 10, sign +1 compares columns from 90 with columns from 100; sign -1
    // compares columns from 190 with columns from 0.
    const int leftStart = sign > 0 ? half - v : half + half - v;
    const int rightStart = sign > 0 ? half : 0;
    double difference = 0;
    double sum = 0;
    double squares = 0;
    for (int y = 0; y < grey.height; ++y) {
        for (int j = 0; j < strip; ++j) {
            const float a = grey.at(leftStart + j, y);
            const float b = grey.at(rightStart + j, y);
            difference += std::fabs(double(a) - double(b));
            sum += a;
            squares += double(a) * double(a);
        }
    }
    const double count = double(strip) * double(grey.height);
    Candidate candidate;
    candidate.overlap = sign * v;
    candidate.difference = difference / count;
    const double mean = sum / count;
    // Rounding can push the variance of a flat strip just below zero, and the square root would
    // then be NaN. Only the strip at leftStart is measured for detail.
    candidate.detail = std::sqrt(std::max(0.0, squares / count - mean * mean));
    return candidate;
}

CLensOverlap::Result CLensOverlap::Measure(const cv::Mat &picture, float scale, int threshold)
{
    Result result;
    const Grey grey = ToGrey(picture);
    const int half = grey.width / 2;
    // A half of at least 4 columns leaves something to try, since overlaps run from 2 to half - 1.
    if (half < 2 * kMinOverlap || grey.height < 1)
        return result;
    const int factor = std::clamp(int(std::lround(std::isfinite(scale) ? scale : 1.0f)), 1, 16);
    const Grey small = Reduce(grey, factor);
    const int smallHalf = small.width / 2;

    // Coarse search over every overlap of the reduced halves.
    Candidate best;
    if (smallHalf >= 2 * kMinOverlap && small.height > 0) {
        for (int sign : { 1, -1 }) {
            for (int v = kMinOverlap; v < smallHalf; ++v) {
                const Candidate c = Compare(small, smallHalf, v, sign, kCoarseStrip);
                // The strict comparison keeps the first of equal candidates, so a tie goes to the
                // positive direction and the smaller overlap.
                if (c.detail >= kMinDetail && c.difference < best.difference)
                    best = c;
            }
        }
    }
    // Then at full size around it (or everywhere when the reduced picture
    // was too small to search).
    int from = kMinOverlap;
    int to = half - 1;
    int sign = 1;
    // 1e30 is the starting difference of a Candidate, so a lower value means the coarse pass found
    // one.
    if (best.difference < 1e30) {
        sign = best.overlap < 0 ? -1 : 1;
        // At factor 4 a coarse overlap of -12 gives centre 48, so overlaps 44 to 52 are tried with
        // sign -1 only.
        const int centre = std::abs(best.overlap) * factor;
        from = std::max(kMinOverlap, centre - factor);
        to = std::min(half - 1, centre + factor);
    } else if (factor > 1 && smallHalf >= 2 * kMinOverlap) {
        // The coarse pass ran and found no strip with detail, so the costly full-size search is
        // skipped. At factor 1 the full range is still tried, with the wider strip.
        return result;
    }
    Candidate fine;
    for (int s : { 1, -1 }) {
        if (best.difference < 1e30 && s != sign)
            continue;
        for (int v = from; v <= to; ++v) {
            const Candidate c = Compare(grey, half, v, s, kFineStrip);
            if (c.detail >= kMinDetail && c.difference < fine.difference)
                fine = c;
        }
    }
    if (fine.difference >= 1e30)
        return result;
    result.overlap = fine.overlap;
    // A mean difference of 3.14 levels becomes 31, which passes a threshold of 31 but not 30.
    // Overlap and difference are filled in even when found stays false.
    result.difference = int(std::lround(fine.difference * 10.0));
    result.found = result.difference <= threshold;
    return result;
}
