#pragma once

#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

namespace benchslider
{
/** What a background effect slider's report leaves behind, then the effect's own
    render request. With drag 0 the grain slider is set to one value again and again
    (the paper relief, which depends on it, is kept); with drag 1 it moves every time,
    as in a drag, so the relief is shaded again on every render; with drag 2 the
    effect's own contrast slider moves, so the effect and the layers above render again. */
inline void moveSlider (CorvellaBaseEffect& effect, int drag, int& step)
{
    if (drag == 2)
    {
        const float contrast = 0.001f * (float) (++step % 100);
        auto& current = effect.getCurrentEffect();
        if (auto* mono = dynamic_cast<MonochromeEffect*> (&current))
            mono->settings.contrast = contrast;
        else if (auto* vintage = dynamic_cast<Vintage*> (&current))
            vintage->settings.contrast = contrast;
    }
    else
    {
        effect.settings.grainStrength = drag == 1 ? 0.3f + 0.001f * (float) (++step % 100) : 0.3f;
    }
    effect.renderAndRequest (nullptr);
}
} // namespace benchslider
