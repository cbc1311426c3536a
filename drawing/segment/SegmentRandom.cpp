/*
 * Builds the one shared generator on first use, with seed 1.
 */
#include "drawing/segment/SegmentRandom.h"

SegmentRandom& sharedSegmentRandom() noexcept
{
    static SegmentRandom instance;
    return instance;
}
