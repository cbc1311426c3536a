#include "drawing/trace/SxMaskTracing.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
SxImageAlphaByte maskOf (int w, int h, juce::uint8 background = 0)
{
    SxImageAlphaByte m (w, h);
    if (m.hasPixels())
        std::memset (m.pixels, background, (size_t) w * (size_t) h);
    return m;
}

void fillBox (SxImageAlphaByte& m, int x0, int y0, int x1, int y1, juce::uint8 value)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            m.getLine (y)[x] = value;
}

void fillDisc (SxImageAlphaByte& m, float cx, float cy, float r, juce::uint8 value)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r)
                m.getLine (y)[x] = value;
}

int countSigns (const juce::OwnedArray<SxBezierCurve>& curves, bool positive)
{
    int n = 0;
    for (auto* c : curves)
        n += c->positivePath == positive ? 1 : 0;
    return n;
}
} // namespace

TEST (MaskTracing, ASquareGivesOneOpenPositiveCurveStartingOnItsStartPoint)
{
    auto m = maskOf (40, 40);
    fillBox (m, 10, 10, 30, 30, 255);
    juce::OwnedArray<SxBezierCurve> curves;
    traceAlphaToBezier (curves, m, 10, -1, -1);
    ASSERT_EQ (curves.size(), 1);
    const auto& c = *curves[0];
    EXPECT_TRUE (c.positivePath);
    EXPECT_FALSE (c.closed);
    ASSERT_GT (c.points.size(), 1);
    EXPECT_EQ (c.points[0].mAnchor, c.points[0].mHandle1);
    EXPECT_EQ (c.points[0].mAnchor, c.points[0].mHandle2);
    // The path closes: its last anchor is its start point again.
    EXPECT_EQ (c.points.getLast().mAnchor, c.points[0].mAnchor);
    for (auto& p : c.points)
    {
        EXPECT_GE (p.mAnchor.x, 9.5f);
        EXPECT_LE (p.mAnchor.x, 30.5f);
    }

    // One anchor a span in the closed form; a corner adds one more in the open form.
    juce::Array<SxBezierCurve> closedCurves;
    traceAlphaToBezierCurves (closedCurves, m, 10, -1, -1);
    ASSERT_EQ (closedCurves.size(), 1);
    EXPECT_TRUE (closedCurves[0].closed);
    const int spans = closedCurves[0].points.size();
    EXPECT_GT (c.points.size(), spans + 1); // a square has corners
    EXPECT_LE (c.points.size(), 2 * spans + 1);
}

TEST (MaskTracing, ARingGivesAnOuterCurveAndAHoleInBothForms)
{
    auto m = maskOf (60, 60);
    fillBox (m, 10, 10, 50, 50, 255);
    fillBox (m, 20, 20, 40, 40, 0);
    juce::OwnedArray<SxBezierCurve> open;
    traceAlphaToBezier (open, m, 10, -1, -1);
    ASSERT_EQ (open.size(), 2);
    EXPECT_TRUE (open[0]->positivePath);
    EXPECT_FALSE (open[1]->positivePath);

    juce::Array<SxBezierCurve> closedCurves;
    traceAlphaToBezierCurves (closedCurves, m, 10, -1, -1);
    ASSERT_EQ (closedCurves.size(), 2);
    EXPECT_TRUE (closedCurves[0].positivePath);
    EXPECT_TRUE (closedCurves[1].positivePath); // the hole is the last outline

    // A hole reads negative in the closed form only when another outline follows it.
    for (int corner : { 1, 52 })
    {
        auto two = maskOf (60, 60);
        fillBox (two, 10, 10, 50, 50, 255);
        fillBox (two, 20, 20, 40, 40, 0);
        fillBox (two, corner, corner, corner + 7, corner + 7, 255);
        juce::OwnedArray<SxBezierCurve> signs;
        traceAlphaToBezier (signs, two, 10, -1, -1);
        juce::Array<SxBezierCurve> forms;
        traceAlphaToBezierCurves (forms, two, 10, -1, -1);
        ASSERT_EQ (forms.size(), 3);
        ASSERT_EQ (signs.size(), 3);
        int negatives = 0;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (forms[i].positivePath, signs[i]->positivePath || i == 2) << i;
            negatives += signs[i]->positivePath ? 0 : 1;
        }
        EXPECT_EQ (negatives, 1);
    }
}

TEST (MaskTracing, ThresholdRangeAndSpeckles)
{
    struct Case { juce::uint8 value; int low, high; int turd; int boxSide; int expected; };
    const Case cases[] = {
        { 75, -1, -1, 2, 10, 0 },   // 75 and below are background
        { 76, -1, -1, 2, 10, 1 },
        { 120, 100, 130, 2, 10, 1 }, // inside the range
        { 140, 100, 130, 2, 10, 0 },
        { 255, -1, -1, 9, 3, 0 },    // 9 pixels, dropped at turd size 9
        { 255, -1, -1, 8, 3, 1 },
    };
    for (auto& k : cases)
    {
        auto m = maskOf (30, 30);
        fillBox (m, 10, 10, 10 + k.boxSide, 10 + k.boxSide, k.value);
        juce::OwnedArray<SxBezierCurve> curves;
        traceAlphaToBezier (curves, m, k.turd, k.low, k.high);
        EXPECT_EQ (curves.size(), k.expected) << (int) k.value << " turd " << k.turd;
    }
}

TEST (MaskTracing, TheDefaultThresholdTracesAsTheRangeAboveIt)
{
    // "Above 75" fills its bitmap a row at a time; the range 76..255 takes every
    // pixel on its own. Widths around the 64-pixel words and blobs across their
    // joins must trace the same curves both ways.
    juce::Random random (31);
    for (int w : { 1, 15, 16, 17, 63, 64, 65, 100, 127, 128, 129, 200 })
        for (int h : { 1, 9, 40 })
        {
            auto m = maskOf (w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    m.getLine (y)[x] = (juce::uint8) (((x / 5 + y / 4) % 3 == 0 ? 40 : 0) + random.nextInt (216));
            for (int i = 0; i < 6; ++i)
                fillDisc (m, random.nextFloat() * (float) w, random.nextFloat() * (float) h, 2.0f + 6.0f * random.nextFloat(),
                          (juce::uint8) (i % 2 == 0 ? 75 : 76));
            juce::OwnedArray<SxBezierCurve> byThreshold, byRange;
            traceAlphaToBezier (byThreshold, m, 0, -1, -1);
            traceAlphaToBezier (byRange, m, 0, 76, 255);
            ASSERT_EQ (byThreshold.size(), byRange.size()) << w << "x" << h;
            for (int c = 0; c < byThreshold.size(); ++c)
            {
                const auto& a = byThreshold[c]->points;
                const auto& b = byRange[c]->points;
                ASSERT_EQ (a.size(), b.size()) << w << "x" << h << " curve " << c;
                EXPECT_EQ (byThreshold[c]->positivePath, byRange[c]->positivePath);
                for (int k = 0; k < a.size(); ++k)
                    EXPECT_TRUE (a[k].mAnchor == b[k].mAnchor && a[k].mHandle1 == b[k].mHandle1 && a[k].mHandle2 == b[k].mHandle2)
                        << w << "x" << h << " curve " << c << " point " << k;
            }
        }
}

TEST (MaskTracing, RangeTracingTouchesTheBorderButTheSmoothFillStopsShort)
{
    auto m = maskOf (30, 30);
    fillBox (m, 0, 5, 20, 25, 200);
    juce::OwnedArray<SxBezierCurve> curves;
    traceAlphaToBezier (curves, m, 5, 150, 255);
    ASSERT_EQ (curves.size(), 1);
    float least = 1000.0f;
    for (auto& p : curves[0]->points)
        least = std::min (least, p.mAnchor.x);
    EXPECT_LT (least, 0.5f);

    auto target = maskOf (30, 30);
    traceSmoothInto (m, target, 5, 150, 255, 0.3f);
    int column0 = 0, column5 = 0;
    for (int y = 0; y < 30; ++y)
    {
        column0 += target.getLine (y)[0];
        column5 += target.getLine (y)[5];
    }
    EXPECT_EQ (column0, 0);
    EXPECT_GT (column5, 0);
}

TEST (MaskTracing, TracedDiscOutlinesHugTheirMask)
{
    // The closed curves themselves, flattened and filled by pixel centres: a traced
    // disc's outline may cut its rim only slightly and never reach outside it.
    for (float radius : { 20.0f, 25.0f, 35.0f, 45.0f })
    {
        auto m = maskOf (120, 120);
        fillDisc (m, 60, 60, radius, 255);
        juce::Array<SxBezierCurve> curves;
        traceAlphaToBezierCurves (curves, m, 10, -1, -1);
        ASSERT_EQ (curves.size(), 1);
        SxPointList outline;
        curves.getReference (0).appendFlattened (outline, 100.0f);
        const int n = outline.points.size();
        long both = 0, either = 0;
        for (int y = 0; y < m.height; ++y)
        {
            // Even-odd crossings of the row through the pixel centres.
            const float cy = (float) y + 0.5f;
            std::vector<float> crossings;
            for (int i = 0; i < n; ++i)
            {
                const auto a = outline.points[i], b = outline.points[(i + 1) % n];
                if ((a.y <= cy) != (b.y <= cy))
                    crossings.push_back (a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort (crossings.begin(), crossings.end());
            for (int x = 0; x < m.width; ++x)
            {
                int inside = 0;
                for (float c : crossings)
                    inside += c < (float) x + 0.5f ? 1 : 0;
                const bool a = m.getLine (y)[x] > 127, b = inside % 2 == 1;
                EXPECT_FALSE (b && ! a) << radius << ": outside the disc at " << x << ", " << y;
                both += a && b;
                either += a || b;
            }
        }
        EXPECT_GE ((double) both / (double) either, 0.97) << radius;
    }
}

TEST (MaskTracing, RefilledDiscsMatchTheirMask)
{
    // The scanline fill writes only the pixels strictly between two crossings: one
    // rim pixel a row is lost (a disc of radius 20 keeps IoU 0.948, 25 0.954, against
    // 0.978 and 0.983 filled by pixel centres). The smoothing's one sweep pulls each
    // of the five to eleven anchors of a traced disc toward its neighbours' midpoint,
    // so the disc shrinks fast: at 0.1 IoU 0.86 to 0.95, at 0.5 0.46 to 0.84.
    for (float radius : { 35.0f, 45.0f })
        for (float smoothing : { 0.0f, 0.02f })
        {
            auto m = maskOf (100, 100);
            fillDisc (m, 50, 50, radius, 255);
            auto target = maskOf (100, 100);
            traceSmoothInto (m, target, 10, -1, -1, smoothing);
            long both = 0, either = 0;
            for (size_t i = 0; i < 100 * 100; ++i)
            {
                const bool a = m.pixels[i] > 127, b = target.pixels[i] > 127;
                both += a && b;
                either += a || b;
            }
            EXPECT_GE ((double) both / (double) either, 0.95) << radius << " " << smoothing;
        }
}

TEST (MaskTracing, SignCountsMatchOpenCvContours)
{
    auto m = maskOf (200, 120);
    fillDisc (m, 30, 30, 20, 255);
    fillDisc (m, 90, 30, 25, 255);
    fillDisc (m, 90, 30, 12, 0); // a ring
    fillDisc (m, 160, 40, 28, 255);
    fillDisc (m, 150, 40, 8, 0); // a disc with two holes
    fillDisc (m, 172, 40, 8, 0);
    fillDisc (m, 50, 90, 18, 255);
    fillDisc (m, 130, 95, 20, 255);
    fillDisc (m, 130, 95, 10, 0);
    fillDisc (m, 130, 95, 5, 255); // an island inside a hole

    juce::OwnedArray<SxBezierCurve> curves;
    traceAlphaToBezier (curves, m, 10, -1, -1);

    cv::Mat image (m.height, m.width, CV_8UC1, m.pixels);
    cv::Mat binary = image > 75;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours (binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    int outer = 0, holes = 0;
    for (auto& h : hierarchy)
        (h[3] < 0 ? outer : holes) += 1;

    EXPECT_EQ (outer, 6);
    EXPECT_EQ (holes, 4);
    EXPECT_EQ (countSigns (curves, true), outer);
    EXPECT_EQ (countSigns (curves, false), holes);
}

TEST (MaskTracing, TinyEmptyAndOneColourMasksGiveNothing)
{
    struct Case { int w, h; juce::uint8 value; };
    const Case cases[] = { { 0, 0, 0 }, { 1, 1, 255 }, { 1, 40, 255 }, { 40, 1, 255 }, { 30, 30, 0 }, { 30, 30, 60 } };
    for (auto& k : cases)
    {
        auto m = maskOf (k.w, k.h, k.value);
        juce::OwnedArray<SxBezierCurve> curves;
        traceAlphaToBezier (curves, m, 0, -1, -1);
        juce::Array<SxBezierCurve> closedCurves;
        traceAlphaToBezierCurves (closedCurves, m, 0, -1, -1);
        auto target = maskOf (k.w, k.h, 7);
        traceSmoothInto (m, target, 0, 50, 255, 0.5f);
        if (k.value == 0 || k.value == 60)
        {
            EXPECT_TRUE (curves.isEmpty());
            EXPECT_TRUE (closedCurves.isEmpty());
        }
        // The range leaves no inner pixel on a one-pixel-thin or empty mask.
        if (k.w < 3 || k.h < 3)
        {
            for (int i = 0; i < k.w * k.h; ++i)
                EXPECT_EQ (target.pixels[i], 7);
        }
    }
}
