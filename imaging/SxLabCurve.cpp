#include "imaging/SxLabCurve.h"

#include <algorithm>

SxLabCurve::SxLabCurve() noexcept
{
    const double extra = (double) 0.33333334f - 1.0 / 3.0;
    for (int i = 0; i <= steps + 1; ++i)
    {
        const double t = std::max ((double) i * top / steps, 1.0e-3); // the toe never reads the low entries
        root[(size_t) i] = (float) std::cbrt (t);
        bend[(size_t) i] = (float) std::expm1 (extra * std::log (t));
    }
}

const SxLabCurve& SxLabCurve::instance()
{
    static const SxLabCurve curve;
    return curve;
}
