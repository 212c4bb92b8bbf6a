/*
 * Quodrel: the maker's image matching library (our stand-in). One function,
 * match, measures how far the two lens halves of a multi-lens camera's picture
 * overlap: the picture is the left lens's half beside the right lens's half,
 * and the overlap is how many columns of the scene both halves show.
 *
 * The picture is an OpenCV matrix (cv::Mat, 8-bit, one or three channels) as
 * cv::imread returns it (or a matrix over the same pixels made otherwise);
 * the caller links OpenCV core itself.
 */
#ifndef QUODREL_H
#define QUODREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QUODREL_BUILD)
#define QUODREL_API __attribute__((visibility("default")))
#else
#define QUODREL_API
#endif

/*
 * picture: address of a cv::Mat. out: two integers the caller zeroes;
 * out[1] receives the signed overlap in pixels of the picture: positive when
 * the right edge of the left half shows again at the left edge of the right
 * half, negative when the halves overlap the other way round (the left edge
 * of the left half shows again at the right edge of the right half); out[0]
 * the mean difference of the matched strips in tenths of a level.
 * scale: the search first runs on the picture reduced by this factor (1 or
 * more), then refines at full size. threshold: the largest mean difference,
 * in tenths of a level, that still counts as a match.
 * Returns 1 when the halves matched, 0 otherwise (also for an empty or
 * unsupported picture); out is written only on a match.
 */
QUODREL_API unsigned char match(const void *picture, int32_t *out, float scale, int32_t threshold);

#ifdef __cplusplus
}
#endif

#endif
