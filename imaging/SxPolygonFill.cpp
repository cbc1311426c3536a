/*
 * Fills a closed outline row by row in integer arithmetic. The outline becomes edges sorted by top
 * row, which move from the waiting list into an active list, and pixels are set between successive
 * pairs of active edges. Each row first drops finished edges, then steps the rest, then inserts
 * new ones, so an edge has its starting x on its top row and is gone on its end row.
 */
#include "imaging/SxPolygonFill.h"

#include <algorithm>
#include <cstdlib>
#include <list>

namespace
{
struct Edge
{
    int x, endY, dx, dy, error;
};

/** Whether edge a's slope dx/dy is not smaller than b's (dy > 0 for both). */
bool slopeNotSmaller (const Edge& a, const Edge& b) noexcept
{
    return (long long) a.dx * b.dy >= (long long) b.dx * a.dy;
}

// Moves an edge down one row, keeping x the whole pixel nearest the true crossing. The error is 2
// * dy times the remainder and stays within -dy..dy: with dx = 5, dy = 3 from x = 0, the steps
// give x = 2, 3, 5 and error = -2, 2, 0.
void advance (Edge& e) noexcept
{
    const int q = e.dx / e.dy;
    e.x += q;
    e.error += 2 * e.dx - 2 * e.dy * q;
    if (e.error > e.dy || e.error < -e.dy)
    {
        if (e.dx > 0)
        {
            ++e.x;
            e.error -= 2 * e.dy;
        }
        else
        {
            --e.x;
            e.error += 2 * e.dy;
        }
    }
}
} // namespace

void fillPolygonEdgeTable (SxImageAlphaByte& mask, const std::vector<SxIntPoint>& outline, juce::uint8 value) noexcept
{
    if (outline.size() < 2 || ! mask.hasPixels())
        return;

    int top = 100000, bottom = 0; // the row range starts from these, as callers have always relied on
    for (const auto& p : outline)
    {
        // Widened before abs, because the smallest int has no positive counterpart.
        if (std::abs ((long long) p.x) > polygonCoordinateLimit || std::abs ((long long) p.y) > polygonCoordinateLimit)
            return;
        top = std::min (top, p.y);
        bottom = std::max (bottom, p.y);
    }

    // Edges sorted stably by first row stand in for per-row buckets (same entry order).
    std::vector<std::pair<int, Edge>> waiting;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
    {
        auto a = outline[i], b = outline[(i + 1) % n];
        if (a.y == b.y)
            continue;
        // Edges must point down: advance divides by dy, and slopeNotSmaller needs it positive.
        if (a.y > b.y)
            std::swap (a, b);
        waiting.push_back ({ a.y, Edge { a.x, b.y, b.x - a.x, b.y - a.y, 0 } });
    }
    std::stable_sort (waiting.begin(), waiting.end(), [] (const auto& p, const auto& q) { return p.first < q.first; });
    size_t next = 0;

    std::list<Edge> active;
    const int lastRow = std::min (bottom, mask.height - 1); // no later row can draw anything
    for (int y = top; y <= lastRow; ++y)
    {
        active.remove_if ([y] (const Edge& e) { return e.endY == y; });
        for (auto& e : active)
            advance (e);

        for (; next < waiting.size() && waiting[next].first == y; ++next)
        {
            const auto& incoming = waiting[next].second;
            // Where two edges start at one x, the smaller slope goes first, as it lies to the left
            // on the rows below.
            auto place = std::find_if (active.begin(), active.end(), [&] (const Edge& e)
                                       { return e.x > incoming.x || (e.x == incoming.x && slopeNotSmaller (e, incoming)); });
            active.insert (place, incoming);
        }

        // Rows above the mask are walked but not drawn, so that edges reach row 0 with the right x
        // and error.
        if (y < 0)
            continue;
        auto* line = mask.getLine (y);
        for (auto it = active.begin(); it != active.end();)
        {
            const auto& left = *it++;
            if (it == active.end())
                break;
            const auto& right = *it++;
            // Edges at 2 and 6 fill 3 to 5. A crossing pair may have swapped sides, hence min and
            // max.
            const int from = std::max (std::min (left.x, right.x) + 1, 0);
            const int to = std::min (std::max (left.x, right.x) - 1, mask.width - 1);
            for (int x = from; x <= to; ++x)
                line[x] = value;
        }
    }
}
