/*
 * Lets canvas tests run without a window or real mouse input. The fixture wires a document view to
 * a recording host, gives it a grey image and calls the view's mouse handlers with events built
 * here. Tools are made current through the host, which links tool and view as a main component
 * would and keeps a record of renders and activations for the tests to read. Tests activate a tool
 * first, then press, and only then drag or release, since the later events carry the remembered
 * press point.
 */
#pragma once

#include "core/SxImageRgbaBytes.h"
#include "layers/tools/SxTool.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerShell.h"
#include "workspace/view/GenericAppDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace canvastest
{
/** Records what the view and the tools ask of the main component; handed to the stacks and the view. */
struct RecordingCanvasHost final : LayerShell, LayerCallback
{

    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    // A null region is stored as a default rectangle, so the number of entries still equals the
    // number of requests.
    void renderRegion (const SxRectF* region, bool) override { renders.push_back (region != nullptr ? *region : SxRectF()); }
    juce::Component* getControlContainer() override { return nullptr; }
    void forgetTool (SxTool*) override {}
    // Kind 1 matches any host kind but 0; other kinds must match exactly. With hostKind 2, kinds 1
    // and 2 are true and 3 is false; with 0, only kind 0 is.
    bool isHostMode (int kind) const override { return kind == 1 ? hostKind != 0 : kind == hostKind; }
    SxImageRgbaBytes* getOriginalImage() override { return workingImage; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override {}
    // The old tool is switched off before the new one takes its place, and the new one gets its
    // document before setActive, so it can reach the view while it activates. A null tool switches
    // off the current one but leaves view->currentTool alone: clearing that is the tool's own
    // part.
    void setActiveTool (SxTool* tool, bool) override
    {
        activations.push_back (tool);
        if (current != nullptr && current != tool)
            current->setActive (false);
        current = tool;
        if (tool != nullptr && view != nullptr)
        {
            tool->document = view;
            view->currentTool = tool;
            tool->setActive (true);
        }
    }
    SxImageRgbaBytes* getWorkingImage() override { return workingImage; }
    void setActiveTool (SxTool* tool) { setActiveTool (tool, false); }

    std::vector<SxRectF> renders;
    std::vector<SxTool*> activations;
    int hostKind = 0;
    SxTool* current = nullptr;
    GenericAppDocument* view = nullptr;
    SxImageRgbaBytes* workingImage = nullptr;
};

/** An event of the primary mouse source at a view position (for handlers called directly). */
inline juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p, juce::Point<float> pressAt = { -1, -1 },
                                 int clicks = 1, juce::ModifierKeys mods = {}, bool dragged = true)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // A negative x means no press point was given, and the event's own position is used. A press
    // left of the view can therefore not be expressed.
    const auto down = pressAt.x < 0 ? p : pressAt;
    return juce::MouseEvent (source, p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, down, now, clicks, dragged);
}

/** A view of 400 x 300 showing a grey image of the given size, with its tool made current. */
struct ViewFixture
{
    // The host must know the view before a tool is activated, and the view gets its size before
    // its image.
    explicit ViewFixture (int w = 200, int h = 100)
    {
        host.view = &view;
        view.layerCallback = &host;
        view.setSize (400, 300);
        image = makeSxRef<SxImageRgbaBytes> (w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel (0x808080ffu, x, y);
        view.setImage (image.get());
    }

    void activate (SxTool& tool) { host.setActiveTool (&tool); }

    void press (juce::Point<float> p) { view.mouseDown (eventAt (view, p)); pressPoint = p; }
    void drag (juce::Point<float> p) { view.mouseDrag (eventAt (view, p, pressPoint)); }
    void release (juce::Point<float> p, int clicks = 1, bool dragged = true)
    {
        view.mouseUp (eventAt (view, p, pressPoint, clicks, {}, dragged));
    }

    // Declared before the view, whose initialiser takes its address; it is built first and
    // destroyed last.
    RecordingCanvasHost host;
    GenericAppDocument view { &host };
    SxRef<SxImageRgbaBytes> image;
    juce::Point<float> pressPoint;
};
} // namespace canvastest
