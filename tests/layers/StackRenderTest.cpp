#include "TestSupport.h"
#include "LayerTestSupport.h"

#include "core/SxImageMemory.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
using testsupport::samePixels;

// Member order matters: the stack is built from photo.get(), so the photograph must be constructed
// before it and destroyed after it.
struct RenderSetup
{
    StandInPrototypes prototypes;
    SxRef<SxImageRgbaBytes> photo = makePhotograph (40, 30);
    Stack stack { photo.get() };
};

struct RenderTest : public ::testing::Test, public RenderSetup
{
};
} // namespace

// Runs a table of independent cases. The checks are lambdas returning void, so a failing ASSERT
// leaves only its own case and the loop goes on to the next.
TEST (StackRender, RenderContract)
{
    struct Case
    {
        const char* name;
        std::function<void (RenderSetup&)> check;
    };

    const Case cases[] = {
        { "base-only take-result gives a copy of the photograph",
          [] (RenderSetup& t)
          {
              auto result = t.stack.manager.render (nullptr, false, true);
              ASSERT_NE (result, nullptr);
              EXPECT_NE (result.get(), t.photo.get());
              EXPECT_TRUE (samePixels (*result, *t.photo));
              EXPECT_EQ (t.stack.baseLayer->getPhotograph(), t.photo.get());
          } },
        { "base-only without take-result is the photograph itself",
          [] (RenderSetup& t) { EXPECT_EQ (t.stack.manager.render (nullptr, false, false).get(), t.photo.get()); } },
        { "a hidden layer passes the previous image on",
          [] (RenderSetup& t)
          {
              auto* lower = t.stack.add ("CorvellaPaintLayer");
              auto* hidden = t.stack.add ("CorvellaColorizeLayer");
              auto* upper = t.stack.add ("CorvellaAutoLayer");
              hidden->visible = false;
              auto result = t.stack.manager.render (nullptr, false, false);
              EXPECT_EQ (result.get(), upper->image.get());
              EXPECT_EQ (upper->renderContext.previous, lower->image.get());
              EXPECT_EQ (hidden->regionRenders, 0);
          } },
        { "take-result without overlay hands over the top image, which renders again next time",
          [] (RenderSetup& t)
          {
              t.stack.add ("CorvellaPaintLayer");
              auto* top = t.stack.add ("CorvellaColorizeLayer");
              auto result = t.stack.manager.render (nullptr, false, true);
              ASSERT_NE (result, nullptr);
              EXPECT_EQ (top->image, nullptr);
              EXPECT_EQ (result->getReferenceCount(), 1);
              EXPECT_EQ (top->fullRenders, 1);
              t.stack.manager.render (nullptr, false, false);
              EXPECT_EQ (top->fullRenders, 2);
              EXPECT_NE (top->image.get(), result.get());
          } },
        { "with an overlay pass take-result gives a copy of the overlay's image",
          [] (RenderSetup& t)
          {
              auto effect = std::make_unique<StandInLayer> ("CorvellaBaseEffect", "Background Effect", 0xff000000u, true, true);
              auto* raw = effect.get();
              t.stack.manager.addLayerOnTop (std::move (effect));
              auto result = t.stack.manager.render (nullptr, false, true);
              EXPECT_EQ (raw->overlayRenders, 1);
              ASSERT_NE (raw->workImage, nullptr);
              EXPECT_NE (result.get(), raw->workImage.get());
              EXPECT_TRUE (samePixels (*result, *raw->workImage));
          } },
        { "a pending context's scale serves exactly one render",
          [] (RenderSetup& t)
          {
              auto* layer = t.stack.add ("CorvellaPaintLayer");
              // A render without a pending context takes this scale of 2, so 0.25 and then 2 tell
              // the two sources apart.
              t.stack.callback.scale = 2.0f;
              RenderContext pending;
              pending.scale = 0.25f;
              pending.previewRender = true;
              t.stack.manager.setPendingRenderContext (pending);
              t.stack.manager.render (nullptr, false, false);
              EXPECT_FLOAT_EQ (layer->renderContext.scale, 0.25f);
              EXPECT_TRUE (layer->renderContext.previewRender);
              t.stack.manager.render (nullptr, false, false);
              EXPECT_FLOAT_EQ (layer->renderContext.scale, 2.0f);
              EXPECT_FALSE (layer->renderContext.previewRender);
          } },
        { "a box outside the image is clipped by the base layer for every layer above",
          [] (RenderSetup& t)
          {
              auto* layer = t.stack.add ("CorvellaPaintLayer");
              // Box edges are inclusive: in the 40 by 30 photograph the last column is 39 and the
              // last row 29, so -10 becomes 0, right 500 becomes 39 and bottom 12 is kept.
              const SxRectF box (-10, -10, 500, 12);
              t.stack.manager.render (&box, true, false);
              EXPECT_EQ (layer->renderContext.box, SxRectF (0, 0, 39, 12));
              EXPECT_TRUE (layer->renderContext.flag);
              EXPECT_EQ (layer->renderContext.base, t.photo.get());
              EXPECT_EQ (layer->renderContext.mask, t.stack.baseLayer->getMask());
          } },
        { "without a photograph the render gives nothing",
          [] (RenderSetup& t)
          {
              t.stack.add ("CorvellaPaintLayer");
              t.stack.baseLayer->setPhotograph (nullptr);
              EXPECT_EQ (t.stack.manager.render (nullptr, false, true), nullptr);
              const SxRectF box (1, 1, 5, 5);
              EXPECT_EQ (t.stack.manager.render (&box, false, false), nullptr);
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderSetup fresh;
        c.check (fresh);
    }
}

TEST_F (RenderTest, AnEmptyStackRendersNothing)
{
    LayerManager empty;
    EXPECT_EQ (empty.render (nullptr, false, true), nullptr);
}

TEST_F (RenderTest, MemorySavingRenderFreesLowerImagesOnly)
{
    auto* lower = stack.add ("CorvellaPaintLayer");
    auto* middle = stack.add ("CorvellaColorizeLayer");
    auto* top = stack.add ("CorvellaAutoLayer");
    // A lower image may go once the layer above has composited from it; the top one must stay
    // because it is the result.
    stack.manager.freeIntermediateImages = true;
    auto result = stack.manager.render (nullptr, false, false);
    EXPECT_EQ (lower->image, nullptr);
    EXPECT_EQ (middle->image, nullptr);
    EXPECT_EQ (result.get(), top->image.get());
    EXPECT_TRUE (top->renderContext.finalRender);

    // The next render recreates what was freed.
    stack.manager.freeIntermediateImages = false;
    stack.manager.render (nullptr, false, false);
    EXPECT_NE (lower->image, nullptr);
}

TEST_F (RenderTest, RegionRendersKeepTheImageObjectAndCompositeOnlyTheBox)
{
    auto* layer = stack.add ("CorvellaPaintLayer");
    layer->amount = 1.0f;
    auto whole = stack.manager.render (nullptr, false, false);
    ASSERT_EQ (whole.get(), layer->image.get());
    const auto outside = whole->getPixel (30, 20);

    layer->tint = 0xff0000ffu;
    const SxRectF box (2, 3, 5, 6);
    auto region = stack.manager.render (&box, false, false);
    EXPECT_EQ (region.get(), whole.get());
    EXPECT_EQ (region->getPixel (30, 20), outside);
    EXPECT_NE (region->getPixel (4, 4), outside);
    EXPECT_EQ (layer->fullRenders, 1);
}

TEST_F (RenderTest, SecondRegionRenderOfAnUnchangedStackAllocatesNoPixels)
{
    for (auto* className : { "CorvellaBaseEffect", "CorvellaPaintLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer", "CorvellaPaintLayer" })
        stack.add (className);

    const SxRectF box (3, 4, 20, 25);
    // These two renders create the images and buffers that a region render needs; the counters are
    // read after them, so just the repeat is measured.
    stack.manager.render (nullptr, false, false);
    stack.manager.render (&box, false, false);

    const auto before = sximage::getPixelAllocationCount();
    const auto nextImageNumber = SxImageRgbaBytes::peekNextImageNumber();
    auto result = stack.manager.render (&box, false, false);
    EXPECT_EQ (sximage::getPixelAllocationCount(), before);
    EXPECT_EQ (SxImageRgbaBytes::peekNextImageNumber(), nextImageNumber);
    EXPECT_NE (result, nullptr);
}

TEST (StaticImageLayer, RegionRenderClearsTheMaskOnlyInsideTheClippedBox)
{
    auto photo = makePhotograph (100, 80);
    StaticImageLayer base;
    base.setPhotograph (photo.get());

    RenderContext whole;
    ASSERT_EQ (base.renderCached (whole), photo.get());
    EXPECT_EQ (whole.box, SxRectF (0, 0, 99, 79));
    auto* mask = base.getMask();
    ASSERT_NE (mask, nullptr);
    std::memset (mask->pixels, 200, (size_t) (mask->width * mask->height));

    RenderContext region;
    region.box = SxRectF (-10, -10, 50, 50);
    base.renderCached (region);
    // The base layer clips the box in the caller's context. Its edges are inclusive, so (50, 50)
    // is cleared while row 51 and column 51 lie just outside and keep the 200. The mask object is
    // the same one, so its bytes outside the box survive a region render.
    EXPECT_EQ (region.box, SxRectF (0, 0, 50, 50));
    EXPECT_EQ (region.mask, mask);
    EXPECT_EQ (mask->getLine (50)[50], 0);
    EXPECT_EQ (mask->getLine (0)[0], 0);
    EXPECT_EQ (mask->getLine (51)[50], 200);
    EXPECT_EQ (mask->getLine (50)[51], 200);

    // A new photograph size (a crop) brings a zeroed mask of that size.
    auto cropped = makePhotograph (60, 40);
    base.setPhotograph (cropped.get());
    RenderContext after;
    base.renderCached (after);
    ASSERT_NE (base.getMask(), nullptr);
    EXPECT_EQ (base.getMask()->width, 60);
    EXPECT_EQ (base.getMask()->getLine (39)[59], 0);
}
