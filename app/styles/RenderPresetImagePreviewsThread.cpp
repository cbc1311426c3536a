/*
 * Renders previews of effect styles on a background thread and delivers them to the browser by
 * posted messages. The constructor gathers all input on the message thread, so run works from its
 * own file list and picture copy. Each finished picture goes into the shared list and a message is
 * posted; the message empties the list and passes the pictures on.
 */
#include "app/styles/RenderPresetImagePreviewsThread.h"

#include "imaging/SxImageGeometry.h"
#include "platform/CrashHandler.h"
#include "workspace/browser/StyleFiles.h"
#include "workspace/browser/StyleRendering.h"

#include <algorithm>

namespace
{
constexpr int bilinear = 1;
// The layers scale their radii to a 1024-pixel picture.
constexpr float referenceSide = 1024.0f;
} // namespace

// Owned by the renderer and seen by messages only through weak pointers, so a message still queued
// when the renderer is deleted finds nothing. The lock guards the waiting list; the browser
// pointer is used on the message thread alone.
struct RenderPresetImagePreviewsThread::Shared
{
    juce::CriticalSection lock;
    std::vector<std::pair<juce::File, juce::Image>> waiting;
    juce::Component::SafePointer<PresetManager> browser;
};

class RenderPresetImagePreviewsThread::HandOverMessage final : public juce::CallbackMessage
{
public:
    explicit HandOverMessage (std::weak_ptr<Shared> s) : shared (std::move (s)) {}

    void messageCallback() override
    {
        auto s = shared.lock();   // null once the renderer is gone
        if (s == nullptr)
            return;
        std::vector<std::pair<juce::File, juce::Image>> ready;
        {
            const juce::ScopedLock sl (s->lock);
            // Takes the whole list at once and holds the lock only for the swap. If two pictures
            // are waiting, the first message delivers both and the second finds an empty list and
            // just repaints.
            ready.swap (s->waiting);
        }
        if (s->browser == nullptr)
            return;
        for (auto& [file, image] : ready)
            if (image.isValid())
                s->browser->setRenderedPreview (file, image);
        s->browser->repaint();
    }

private:
    std::weak_ptr<Shared> shared;
};

RenderPresetImagePreviewsThread::RenderPresetImagePreviewsThread (PresetManager& browser, const SxImageRgbaBytes& workingImage,
                                                                  const LayerTypeRegistry& types)
    : juce::Thread ({}), shared (std::make_shared<Shared>()), layerTypes (types)
{
    shared->browser = &browser;
    if (auto* list = browser.getImageList())
    {
        juce::Array<juce::File> previewed;
        for (auto* rendered : list->renderedPreviews)
            previewed.add (rendered->presetFile);
        // Layer styles and styles that already have a preview are left out, so a restarted
        // renderer continues with what is still missing.
        for (const auto& file : list->getPresetFiles())
            if (! stylefiles::isLayerStyleFile (file) && ! previewed.contains (file))
                styles.push_back (file);
    }

    copy = workingImage.clone();
    if (copy != nullptr)
        crop (*copy, SxRectF (0.0f, 0.0f, (float) previewSide - 1, (float) previewSide - 1), bilinear);
}

RenderPresetImagePreviewsThread::~RenderPresetImagePreviewsThread()
{
    // Must happen here and not in the base class: run uses members of this class, which are
    // destroyed before the base destructor starts.
    stopThread (-1);
}

int RenderPresetImagePreviewsThread::getNumWaiting() const
{
    const juce::ScopedLock sl (shared->lock);
    return (int) shared->waiting.size();
}

void RenderPresetImagePreviewsThread::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    if (copy == nullptr || ! copy->hasPixels())
        return;

    // With a longer side of 300 the scale is 300 / 1024, about 0.29, so a radius of 100 becomes
    // about 29 pixels.
    const float scale = (float) juce::jmax (copy->width, copy->height) / referenceSide;

    for (const auto& file : styles)
    {
        // The exit request is looked at between steps only, so stopping the thread can take as
        // long as reading and rendering one style.
        if (threadShouldExit())
            return;

        const auto read = stylefiles::readStyleFile (file);
        if (! read.ok || read.kind != stylefiles::StyleKind::effect)
            continue;   // unreadable styles get no preview

        auto rendered = stylerendering::renderEffectStyle (layerTypes, read.set, *copy, scale);
        if (rendered == nullptr)
            continue;
        {
            // The rendering is done before the lock is taken, and the picture is stored before its
            // message is posted, so the message can find it.
            const juce::ScopedLock sl (shared->lock);
            shared->waiting.emplace_back (file, rendered->toJuceImage());
        }
        // After a stop request no message is posted; the picture stays in the list and goes away
        // with the renderer.
        if (threadShouldExit())
            return;
        (new HandOverMessage (shared))->post();
    }
}
