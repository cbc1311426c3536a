/*
 * Takes one edit for a host program from its request file to the reply. startAfterInitialisation
 * reads the request's header and schedules the load, loadImage asks the host for the full load,
 * and handBack renders, converts and writes the result before asking to quit. The name, action
 * length, file paths and selection mask are kept in run; the record and the loaded flag belong to
 * the session, and handBack needs that flag set. A nonzero action length makes the run a replay,
 * which applies recorded settings and saves at once, and whose failures end the run instead of
 * showing a message.
 */
#include "app/handover/HandOverSession.h"

#include "app/layers/LayerGroups.h"
#include "app/timers/DeferredWork.h"
#include "app/handover/HandOverReplyWriter.h"
#include "app/startup/HandOverStart.h"
#include "imaging/SxCompositing.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "platform/MessageBox.h"
#include "platform/StrictUtf8.h"
#include "workspace/view/GenericAppDocument.h"

#include <iostream>

HandOverSession::HandOverSession (RunState runState, Host hostToUse) : run (runState), host (std::move (hostToUse)) {}

// Both the header read and the full load set this length, so the answer is already known before
// the picture arrives.
bool HandOverSession::isReplay() const { return run.actionDataLength != 0; }

juce::String HandOverSession::requestName() const
{
    // The name comes from the plug-in's file: any bytes, not only UTF-8.
    return platform::stringFromUtf8OrLatin1 (run.name.data(), run.name.size());
}

// Status and reason are stored before the quit is requested, so they are in place when the host's
// callback runs.
void HandOverSession::endRun (int status, const juce::String& reason)
{
    run.exitStatus = status;
    run.exitReason = reason;
    std::cerr << host.getAppName() << ": " << reason << std::endl;
    quitWithStatus (status);
}

void HandOverSession::quitWithStatus (int status)
{
    // Counted even when the host has given no quit callback.
    ++quitRequests;
    if (host.quitWithStatus)
        host.quitWithStatus (status);
}

//==============================================================================
void HandOverSession::startAfterInitialisation()
{
    if (! host.isHostMode (1))
        return;
    if (host.usesHandOverFiles())
    {
        if (! run.files.has_value())
        {
            endRun (startFailedStatus, "started by the filter plug-in, but its hand-over files were never looked for");
            return;
        }
        const auto& image = run.files->image;
        if (! HandOverStart::opensForUpdate (image))
        {
            endRun (startFailedStatus, "the filter plug-in's hand-over file \"" + image.getFullPathName()
                                           + "\" is gone before the picture was loaded");
            return;
        }
        // Only the name and action length are read now; the name is needed at once to select the
        // group, and the pixels wait for the deferred load.
        if (auto header = loadFile (image, true); ! header)
        {
            endRun (startFailedStatus, "the filter plug-in's hand-over file is damaged: " + header.getErrorMessage());
            return;
        }
        if (! host.usesLayerSelection())
            selectGroupNamed (requestName());
    }
    host.deferredWork.start (DeferredWork::loadHandOverImage, loadDelayMs);
}

void HandOverSession::loadImage()
{
    if (host.usesHandOverFiles())
    {
        // Checked again although the start did so, because the file can disappear during the delay
        // between the two.
        if (! run.files.has_value() || ! HandOverStart::opensForUpdate (run.files->image))
        {
            endRun (startFailedStatus, "the filter plug-in's hand-over file is gone before the picture was loaded");
            return;
        }
        // A request the codec refuses ends the run; the host's files stay as they are.
        if (auto loadedOk = host.loadHandOverFile (run.files->image, false); ! loadedOk)
        {
            endRun (startFailedStatus, "the filter plug-in's request cannot be used: " + loadedOk.getErrorMessage());
            return;
        }
    }
    if (! isReplay())
        if (auto* view = host.getDocument())
            view->fitInWindow (false);
}

juce::Result HandOverSession::loadFile (const juce::File& file, bool headerOnly)
{
    // Outside this host mode nothing is read, so an ok result alone does not mean that a picture
    // was loaded.
    if (! host.isHostMode (1))
        return juce::Result::ok();
    if (headerOnly)
    {
        // Read into locals first, so a damaged header leaves run unchanged.
        std::string name;
        std::int32_t actionLength = 0;
        if (auto result = HandOverLoad::readHeader (file, name, actionLength); ! result)
            return result;
        run.name = name;
        run.actionDataLength = actionLength;
        return juce::Result::ok();
    }

    // Everything is read and converted before the open document changes.
    HandOverLoad::Request request;
    if (auto result = HandOverLoad::readRequest (file, request); ! result)
        return result;

    // Rendering stops before the layers are removed and the images exchanged, so no render is
    // still using them as they go.
    host.stopRenderThread();
    if (auto* manager = host.getLayerManager())
    {
        // The stack's layers still point at the images that go now.
        host.releasePanelsFromStack();
        host.releasePrototypesFromStack();
        manager->removeAllLayers (true, true);
    }
    // The old picture leaves before the mask, name and record are exchanged and the new one
    // follows after them, so the host at no point holds one request's picture with another's mask.
    host.setImages ({}, {});
    run.hostSelectionMask = std::move (request.selectionMask);
    run.workingMask = {};
    run.name = request.name;
    run.actionDataLength = request.actionLength;
    record = request.record;
    host.setImages (std::move (request.picture), {});
    // From here convert and handBack accept the picture; both refuse while this is false.
    loaded = true;

    // The host's picture lives on only in this process from here on.
    file.deleteFile();
    host.applyHandOverSettings();
    return juce::Result::ok();
}

//==============================================================================
void HandOverSession::applySettings()
{
    // Without a picture there is nothing to reset or replay.
    if (host.getOriginalImage() == nullptr)
        return;
    if (! isReplay())
    {
        host.resetProjectForNewImage (false);
        // Offered once the picture is in place; the load returns first.
        juce::Component::SafePointer<juce::Component> safe (&host.window);
        // The callback is copied and the window is held by a safe pointer, so a message that
        // arrives after the window is gone does nothing.
        juce::MessageManager::callAsync ([safe, show = host.showStartupTips] { if (safe != nullptr) show(); });
        return;
    }
    // Nothing renders on its own while the recorded settings are replayed.
    run.threadedRenderSuppressed = true;
    if (host.usesLayerSelection())
        replayLayered();
    else
        replayFirstLayer();
}

void HandOverSession::replayLayered()
{
    host.resetProjectForNewImage (false);
    auto* manager = host.getLayerManager();
    if (manager == nullptr)
        return;
    for (const auto& group : host.layerGroups.getAll())
        for (auto* prototype : group.prototypes)
            prototype->layerCallback = &host.layerCallback;
    {
        // The recorded settings carry their file's budget, which every set the
        // layers read out of them draws on.
        const auto settings = host.readPropertySetFile (run.files->actionData);
        // Panels let go of the current layers before restoreDocument rebuilds the stack, as
        // loadFile does before it removes them.
        host.releasePanelsFromStack();
        manager->restoreDocument (settings, &host.layerCallback, nullptr);
    }
    manager->markAllNeedRender();
    host.saveImage();
}

void HandOverSession::replayFirstLayer()
{
    host.resetProjectForNewImage (false);
    // The group is selected before the prototypes are fetched, because the index found below is a
    // position in that list.
    selectGroupNamed (requestName());
    {
        // As replayLayered: the settings and what the layer reads out of them.
        auto settings = host.readPropertySetFile (run.files->actionData);
        const auto effect = settings.getValue ("EffectName", {});
        const auto prototypes = host.getCurrentLayerPrototypes();
        int index = 0;
        // The type name must match exactly. Without a match, index ends at prototypes.size(), for
        // example 5 for a list of five.
        while (index < prototypes.size() && prototypes[index]->getTypeName() != effect)
            ++index;
        host.selectCategory (index, false);
        // Fetched only after selectCategory, so the recorded settings go into the layer that is
        // first in the stack after that selection.
        if (auto* first = host.getFirstUserLayer())
        {
            first->loadFromPropertySet (settings, nullptr);
            first->markNeedsRender();
        }
    }
    host.saveImage();
}

// The first group with exactly this name wins; an unknown name leaves the current group selected.
void HandOverSession::selectGroupNamed (const juce::String& name)
{
    auto& groups = host.layerGroups;
    for (int i = 0; i < groups.size(); ++i)
        if (const auto* group = groups.getGroup (i); group != nullptr && group->name == name)
        {
            groups.setCurrentIndex (i);
            return;
        }
}

//==============================================================================
juce::Result HandOverSession::convert (SxImageRgbaBytes& render, std::vector<std::uint8_t>& pixels)
{
    auto* original = host.getOriginalImage();
    // The steps below combine the render with the original pixel by pixel, so both must have the
    // same sides.
    if (! loaded || original == nullptr || render.width != original->width || render.height != original->height)
        return juce::Result::fail ("The finished picture does not have the host's size.");

    if (auto* mask = run.hostSelectionMask.get(); mask != nullptr && mask->hasPixels())
    {
        // The mask is inverted: 255 marks pixels to take back from the original and 0 those the
        // render keeps. It is brought to the original's size first so that the three images line
        // up.
        auto scaled = makeSxRef<SxImageAlphaByte> (original->width, original->height);
        if (! scaled->hasPixels())
            return juce::Result::fail ("There is not enough memory to hand the picture back.");
        auto from = SxRectF::wholeImage (mask->width, mask->height);
        auto to = SxRectF::wholeImage (original->width, original->height);
        scaled->copyScaled (*mask, from, to, 1);
        // Outside the host's selection the host's own pixels go back as they
        // came; inside, the render keeps the host's coverage.
        restoreSourceThroughMask (render, *original, *scaled);
    }
    else
    {
        // The host's transparency stays: a pixel is never more opaque than the
        // host's. (Multiplying the two alphas would square the transparency of
        // every pixel the stack passed through unchanged.)
        limitAlphaTo (render, *original);
    }
    // encode compares the size with the record as well, so a render that matches the original is
    // still refused when the original no longer has the size of the host's request.
    return HandOverReplyWriter::encode (record, render, pixels);
}

juce::Result HandOverSession::handBack()
{
    // handingBack turns away a second call made while this one is still working, and replied one
    // made after success. A failed attempt leaves replied false, so it can be repeated.
    if (handingBack || replied)
        return juce::Result::fail ("The picture is already being handed back.");
    // Puts the flag back on every way out, including the early return after a failure.
    const juce::ScopedValueSetter<bool> busy (handingBack, true);

    // Each step runs only while this is ok, so the first failure skips the rest and reaches the
    // single report below.
    juce::Result result = juce::Result::ok();
    if (! loaded || ! run.files.has_value())
        result = juce::Result::fail ("There is no picture from the host to hand back.");

    SxRef<SxImageRgbaBytes> render;
    if (result.wasOk())
    {
        render = host.renderHiRes();
        if (render == nullptr || ! render->hasPixels())
            result = juce::Result::fail ("The picture could not be rendered at full size (not enough memory?).");
    }

    platform::HandOverReply reply;
    if (result.wasOk())
        result = host.convertForHandOver (*render, reply.pixels);
    // Drops this reference to the full-size render before write builds its own copy of the reply
    // in memory.
    render = {};
    if (result.wasOk())
    {
        reply.name = host.getAppName().toStdString();
        host.writeActionData (reply);
        result = HandOverReplyWriter::write (*run.files, reply);
    }

    if (result.failed())
    {
        // handingBack is still set here, so another request made while the message is showing is
        // refused.
        reportFailure (result);
        return result;
    }
    // Set before the quit request, so a hand-back triggered by quitting cannot write a second
    // reply.
    replied = true;
    quitWithStatus (0);
    return result;
}

void HandOverSession::reportFailure (const juce::Result& result)
{
    // A replay ends with a failure status for the host to see; an interactive edit shows the
    // reason and stays open.
    if (isReplay())
        endRun (replyFailedStatus, result.getErrorMessage());
    else
        platform::MessageBox::get().show (platform::MessageBox::Icon::warning, "Could Not Apply", result.getErrorMessage());
}
