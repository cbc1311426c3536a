#pragma once

#include "core/SxImageAlphaByte.h"
#include "drawing/curves/SxBezierCurve.h"

/** Outlines of a mask, traced by potrace into Bezier curves.

    Foreground: with low = -1 every value above 75 (high is ignored); otherwise
    the values low … high. Regions of at most turdSize pixels are dropped.
    An empty mask, or one without foreground, gives nothing. On a failure of
    the tracer a line goes to the standard error stream and nothing is output.
*/

/** Appends one open curve per outline, anchors at the spans' ends and corners
    (a corner gives two anchors); positivePath marks outer outlines. */
void traceAlphaToBezier (juce::OwnedArray<SxBezierCurve>& out, const SxImageAlphaByte& mask, int turdSize, int low, int high);

/** Appends one closed curve per outline, one anchor per span; holes are
    marked by positivePath false, except the last outline, which is always positive. */
void traceAlphaToBezierCurves (juce::Array<SxBezierCurve>& out, const SxImageAlphaByte& mask, int turdSize, int low, int high);

/** Fills the smoothed outlines of the mask into the target (not cleared first):
    outer outlines 255, holes back to 0, in the tracer's order. With a range the
    outermost rows and columns count as background. */
void traceSmoothInto (const SxImageAlphaByte& mask, SxImageAlphaByte& target, int turdSize, int low, int high, float smoothing);
