#pragma once

#include "core/SxImageRgbaBytes.h"
#include "workspace/browser/PresetManager.h"

#include <memory>
#include <vector>

class LayerTypeRegistry;

/** Renders every effect style of the browser's list on a small copy of the
    working image with a private layer stack, and hands each picture to the
    browser on the message thread.

    Hand-over: the rendered pictures and their paths sit in a list shared with
    the posted messages and guarded by a lock; a message takes what is there
    and gives it to the browser, and does nothing once its renderer has been
    deleted (a newer renderer's messages hand over only its own pictures).
    Whoever deletes the thread stops it first, waiting without limit. */
class RenderPresetImagePreviewsThread : public juce::Thread
{
public:
    /** Everything is read here, on the message thread: the browser's style
        list, the styles it already shows previews of, and a copy of the
        working image (not kept). The styles' layers are made from layerTypes,
        which must outlive the thread. */
    RenderPresetImagePreviewsThread (PresetManager& browser, const SxImageRgbaBytes& workingImage,
                                     const LayerTypeRegistry& layerTypes);
    ~RenderPresetImagePreviewsThread() override;

    void run() override;

    /** Side of the square copy the styles are rendered on. */
    static constexpr int previewSide = 300;

    /** Pictures rendered and not yet handed over (tests). */
    int getNumWaiting() const;

private:
    struct Shared;
    class HandOverMessage;

    std::shared_ptr<Shared> shared;
    const LayerTypeRegistry& layerTypes;
    std::vector<juce::File> styles;
    SxRef<SxImageRgbaBytes> copy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderPresetImagePreviewsThread)
};
