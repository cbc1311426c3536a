#pragma once

#include "core/SxImageAlphaByte.h"

/** A round brush tip: an 8-bit dab of the brush's strength inside
    radius * (1 - softness), falling by a smoothstep to 0 at the radius, plus
    one resampled copy for the last scale asked for. One brush belongs to one
    thread at a time.
*/
class SxBrush
{
public:
    /** Builds nothing yet; the dab is made on first use. */
    SxBrush (float diameter, float softness, float strength);
    virtual ~SxBrush();

    /** (Re)builds the dab from the current diameter, softness, strength and shape. */
    virtual void buildDab();

    /** The dab resampled by the scale (the dab itself when the size is unchanged),
        owned by the brush and valid until a call with another size. */
    virtual const SxImageAlphaByte& getScaledDab (float scale);

    /** The byte of the last scaled copy (or the dab) at the truncated position;
        0 outside it. */
    virtual juce::uint8 dabValueAt (float x, float y);

    /** The dab at the brush's own size, built when needed. */
    const SxImageAlphaByte& getDab();

    float getDiameter() const noexcept { return diameter; }
    float getSoftness() const noexcept { return softness; }
    float getStrength() const noexcept { return strength; }

    /** An optional grey image that shapes the dab (taken over; null removes it). */
    void setShape (SxRef<SxImageAlphaByte> newShape) { shape = std::move (newShape); }

    /** The largest dab side built: larger diameters are clamped, so that a bad
        stored diameter cannot ask for gigabytes. */
    static constexpr float maximumDiameter = 8192.0f;

protected:
    SxRef<SxImageAlphaByte> dab, scaledDab, shape;
    float diameter, softness, strength;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrush)
};
