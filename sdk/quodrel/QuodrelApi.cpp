/*
 * Exposes the overlap measurement as a plain C function that leaves the caller's two integers
 * untouched unless the halves matched.
 */
#include "CLensOverlap.h"
#include "Quodrel.h"

#include <opencv2/core.hpp>

unsigned char match(const void *picture, int32_t *out, float scale, int32_t threshold)
{
    if (!picture || !out)
        return 0;
    const CLensOverlap::Result result = CLensOverlap::Measure(*static_cast<const cv::Mat *>(picture), scale, threshold);
    if (!result.found)
        return 0;
    out[0] = result.difference;
    out[1] = result.overlap;
    return 1;
}
