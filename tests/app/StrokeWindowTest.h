#pragma once

#include "AppTestHelpers.h"
#include "SettledWindow.h"
#include "SyntheticMouse.h"
#include "app/render/RenderThread.h"
#include "layers/stack/Layer.h"
#include "workspace/view/GenericAppDocument.h"

/** The product's window on a small coloured photograph (so a colourise stroke,
    which brings the photograph's own colour back, shows too), for tests that
    paint through the canvas tool and read what the view then shows. */
namespace apptest
{
struct StrokeWindowTest : PhotoWindowTest<CorvellaAppComponent>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (PhotoWindowTest::SetUp());
        window->setSize (1280, 860);
        // The strokes are synthetic mouse events, which miss a window the window manager has not yet placed.
        ASSERT_TRUE (testsupport::waitUntilSettled (*window)) << "the main window never settled on the display";
        juce::Image picture (juce::Image::RGB, 160, 120, false);
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x + 60), (juce::uint8) (200 - y), (juce::uint8) ((x * y) % 200)));
        ASSERT_TRUE (writePhoto (picture));
    }

    /** Until no render runs and the boxes strokes touched have been shown. */
    void settle()
    {
        for (int i = 0; i < 400 && (main->isBusyRendering() || RenderThread::getCurrent() != nullptr); ++i)
            testsupport::pumpMessages (10);
        RenderThread::waitForCurrent();
        pumpUntil ([&] { return ! main->getRenderController().hasPendingRegion(); });
        testsupport::pumpMessages (30);
    }

    /** Opens the photograph fitted to the view, adds a layer of the type and
        settles; answers the selected layer (the new one), or null. */
    Layer* openWithLayer (int typeIndex)
    {
        main->openImage (photo, false);
        main->getDocument()->fitInWindow (false);
        main->addLayerOfType (nullptr, typeIndex);
        settle();
        return main->getLayerManager()->getSelectedLayer();
    }

    /** A point of the picture (fractions of its width and height) in the view. */
    juce::Point<float> inPicture (float fx, float fy) const
    {
        const auto box = main->getDocument()->getImageBoundsInView();
        return { box.left + (box.right - box.left) * fx, box.top + (box.bottom - box.top) * fy };
    }
};

/** A layer type that takes strokes: its index in the add-layer menu and its name. */
struct StrokeLayerCase
{
    int typeIndex;
    const char* typeName;
};

/** The three layer types that take strokes, for INSTANTIATE_TEST_SUITE_P. */
inline auto strokeLayerCases()
{
    return ::testing::Values (StrokeLayerCase { 0, "Paint" }, StrokeLayerCase { 1, "Colorize" }, StrokeLayerCase { 2, "Auto Paint" });
}

/** A test name from the layer type's name. */
inline std::string strokeLayerName (const ::testing::TestParamInfo<StrokeLayerCase>& info)
{
    return juce::String (info.param.typeName).removeCharacters (" ").toStdString();
}
} // namespace apptest
