/*
 * Tabulates, once on first use, what is needed to raise a value to the power 0.33333334f: a cube
 * root with its small correction, and factors by octave, mantissa slice and binomial series.
 */
#include "imaging/SxLabCurve.h"

#include <algorithm>

SxLabCurve::SxLabCurve() noexcept
{
    const double extra = (double) 0.33333334f - 1.0 / 3.0;
    for (int i = 0; i <= steps + 1; ++i)
    {
        const double t = std::max ((double) i * top / steps, 1.0e-3); // the toe never reads the low entries
        root[(size_t) i] = (float) std::cbrt (t);
        // root * (1 + bend) is t to the float exponent; expm1 keeps digits that subtracting 1
        // would lose.
        bend[(size_t) i] = (float) std::expm1 (extra * std::log (t));
    }

    const double p = (double) 0.33333334f;
    for (size_t j = 0; j < centrePower.size(); ++j)
    {
        const double centre = 1.0 + ((double) j + 0.5) / (double) centrePower.size();
        centreReciprocal[j] = 1.0 / centre;
        centrePower[j] = std::pow (centre, p);
    }
    // Entry 7 is 1; entry 4 is 2^(-3p), about 0.5.
    for (size_t e = 0; e < octavePower.size(); ++e)
        octavePower[e] = std::exp2 (((double) e - 7.0) * p);
    // Coefficients of (1 + x)^p: 1, p, then p (p - 1) / 2, about -0.111.
    binomial[0] = 1.0;
    for (size_t k = 1; k < binomial.size(); ++k)
        binomial[k] = binomial[k - 1] * (p - (double) (k - 1)) / (double) k;
}

const SxLabCurve& SxLabCurve::instance()
{
    static const SxLabCurve curve;
    return curve;
}
