// The main component's side of a filter-plug-in run (declared in
// GenericAppComponent.h); the work is the hand-over session's.
#include "app/GenericAppComponent.h"

#include "app/GenericApplication.h"
#include "app/handover/HandOverReplyWriter.h"
#include "app/handover/HandOverSession.h"
#include "core/SafeXml.h"
#include "core/SxImageRecords.h"
#include "core/StrictUtf8.h"
#include "layers/stack/Layer.h"

// Builds the session on the first call and returns the same one afterwards. The callbacks capture
// this component, so the session must not be used once the component is gone. They are matched by
// position, and several take nothing and return nothing, so two of them swapped could still
// compile.
HandOverSession& GenericAppComponent::getHandOver()
{
    if (handOver == nullptr)
        handOver = std::make_unique<HandOverSession> (
            HandOverSession::RunState { handOverFiles, handOverName, handOverActionDataLength, hostSelectionMask,
                                        workingMask, threadedRenderSuppressed, startExitStatus, startExitReason },
            HandOverSession::Host {
                *this,
                *this,
                layerGroups,
                deferredWork,
                [this] (int kind) { return isHostMode (kind); },
                [this] { return usesHandOverFiles(); },
                [this] { return usesLayerSelection(); },
                [this] { return getAppName(); },
                [this] { return getDocument(); },
                [this] { return getLayerManager(); },
                [this] { return getOriginalImage(); },
                [this] (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working)
                { setImages (std::move (original), std::move (working)); },
                [this] (bool markFresh) { resetProjectForNewImage (markFresh); },
                [this] { stopRenderThread(); },
                [this] { releasePanelsFromStack(); },
                [this] { releasePrototypesFromStack(); },
                [this] { saveImage(); },
                [this] { showStartupTips(); },
                [this] { return getCurrentLayerPrototypes(); },
                [this] { return getFirstUserLayer(); },
                [this] (int index, bool invalidateBelow) { selectCategory (index, invalidateBelow); },
                [this] (const juce::File& file) { return readPropertySetFile (file); },
                [this] { return renderHiRes (true); },
                [this] (const juce::File& file, bool headerOnly) { return loadHandOverFile (file, headerOnly); },
                [this] { applyHandOverSettings(); },
                [this] (SxImageRgbaBytes& render, std::vector<std::uint8_t>& pixels)
                { return convertForHandOver (render, pixels); },
                [this] (platform::HandOverReply& reply) { writeActionData (reply); },
                [] (int status)
                {
                    // Without the application object (the component run alone) nothing quits.
                    if (auto* app = GenericApplication::get())
                    {
                        // The status is set before quitting starts, so that it is already in place
                        // when the application ends.
                        app->setApplicationReturnValue (status);
                        app->quitWithoutHang();
                    }
                },
            });
    return *handOver;
}

// Answers from hostKind alone: true for these three kinds, false for any other.
// isReplayingHandOver builds on it, so a change here also decides whether the main window is
// shown.
bool GenericAppComponent::usesHandOverFiles() const
{
    return hostKind == HostDetection::handOverPhotoshop || hostKind == HostDetection::paintShop
           || hostKind == HostDetection::photo;
}

// Both conditions are needed: a data length of 512 means a replay under one of the file-based
// hosts, but not under another host kind.
bool GenericAppComponent::isReplayingHandOver() const
{
    return usesHandOverFiles() && handOverActionDataLength != 0;
}

// With exit status 0 and no recorded data the window is shown. Status 0 with a data length of 512
// under a file-based host keeps it hidden, as does any status other than 0.
bool GenericAppComponent::showsMainWindow() const
{
    return startExitStatus == 0 && ! isReplayingHandOver();
}

void GenericAppComponent::loadHandOverImage()
{
    getHandOver().loadImage();
}

// The session is also given this method as a callback, so a call can go from the session to the
// component and back into loadFile. If loadFile itself used that callback for the same file, the
// two would call each other without end.
juce::Result GenericAppComponent::loadHandOverFile (const juce::File& file, bool headerOnly)
{
    return getHandOver().loadFile (file, headerOnly);
}

// Also one of the session's callbacks, so applySettings must not reach it again through the host.
void GenericAppComponent::applyHandOverSettings()
{
    getHandOver().applySettings();
}

// The session can reach this through its host as well; the result and the pixel buffer are passed
// through unchanged.
juce::Result GenericAppComponent::convertForHandOver (SxImageRgbaBytes& render, std::vector<std::uint8_t>& pixels)
{
    return getHandOver().convert (render, pixels);
}

void GenericAppComponent::writeActionData (platform::HandOverReply& reply)
{
    // Without a layer manager the text is set to empty, not left at what the reply held before.
    reply.actionText = layerManager != nullptr ? HandOverReplyWriter::actionText (*layerManager, usesLayerSelection())
                                               : std::string();
}

SxPropertySet GenericAppComponent::readPropertySetFile (const juce::File& file)
{
    // The set, and every set read out of it, keeps to the recorded settings' budget.
    SxPropertySet set;
    set.restoreFromXmlFile (file, storedimagebudget::forFile (storedimagebudget::FileKind::handOverSettings));
    return set;
}

juce::StringArray GenericAppComponent::readTextLines (const juce::File& file)
{
    // A file that parses as XML yields no lines; only other content is read as text.
    if (parseXmlFile (file) != nullptr)
        return {};
    juce::MemoryBlock bytes;
    // A missing, unreadable or empty file gives the same empty array as an XML file, so the caller
    // can't tell these cases apart.
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || bytes.getSize() == 0)
        return {};
    // Text from outside: strict UTF-8, else read as single-byte characters.
    const auto text = stringFromUtf8OrLatin1 (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // Line endings are not kept: "a", CR LF, "b" becomes the two entries "a" and "b".
    return juce::StringArray::fromLines (text);
}

void GenericAppComponent::showStartupTips()
{
    enableControls();
    // JUCE expects a component to be showing before it takes the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    repaintDocument();
}

void GenericAppComponent::rebuildWorkingMask()
{
    // Cleared first, so that each early return below leaves no mask instead of one scaled for an
    // earlier image.
    workingMask = {};
    // The host's mask must match the original pixel for pixel. For a 4000 x 3000 original with a
    // 1000 x 750 working image, a 4000 x 3000 mask is scaled to 1000 x 750, while one 3999 wide is
    // not used at all.
    if (hostSelectionMask == nullptr || workingImage == nullptr || originalImage == nullptr
        || hostSelectionMask->width != originalImage->width || hostSelectionMask->height != originalImage->height)
        return;
    auto scaled = makeSxRef<SxImageAlphaByte> (workingImage->width, workingImage->height);
    // If the buffer got no pixels there is nothing to scale into, and the working mask stays
    // empty.
    if (! scaled->hasPixels())
        return;
    auto from = SxRectF::wholeImage (hostSelectionMask->width, hostSelectionMask->height);
    auto to = SxRectF::wholeImage (workingImage->width, workingImage->height);
    scaled->copyScaled (*hostSelectionMask, from, to, 1);
    // Stored only after the copy, so the member never holds a half-made mask.
    workingMask = std::move (scaled);
}

// Takes the prototypes out of the stack without deleting them. Layers made by createLayer are not
// in layerTypes and stay where they are.
void GenericAppComponent::releasePrototypesFromStack()
{
    if (layerManager == nullptr)
        return;
    // An index below the layer count means the prototype is in the stack: with 3 layers, 0 to 2
    // count as found and 3 does not.
    for (int i = 0; i < layerTypes.size(); ++i)
        if (auto* prototype = layerTypes.getPrototype (i); layerManager->findLayer (prototype) < layerManager->getNumLayers())
            layerManager->detachLayer (prototype).release(); // owned by layerTypes
}
