// A brush move renders the touched box through the whole stack once per frame;
// any heap allocation on that path (a settings copy, a task object, a text
// compared or copied per render) costs time on every move of every stroke.
// The sanitizers' allocation hooks count every allocation of every thread
// while the drag runs: the dab, the box's render through the stack with its
// settle, the overlay pass and the view's copy to its screen image.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

#include "BrushStack.h"
#include "core/ContentContainer.h"
#include "imaging/SxRandom.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/WorkspaceLayerWidgets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

// Exported by the address and thread sanitizers' runtimes; this compiler ships
// no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, size_t),
                                                          void (*onFree) (const volatile void*));

namespace
{
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

void noteAllocation (const volatile void*, size_t)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void noteFree (const volatile void*) {}

SxRef<SxImageRgbaBytes> photoLike (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            photo->getLineWords (y)[x] = makeSxColour (255, (juce::uint8) (x * 220 / width), (juce::uint8) (y * 200 / height),
                                                       (juce::uint8) ((x ^ y) & 0x7f));
    return photo;
}
} // namespace

TEST (BrushMoveAllocations, ADragThroughTheWholeStackAllocatesNothingPerMove)
{
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    seedSharedRandom (1);
    seedThreadRandom (1);
    constexpr int width = 480, height = 320;

    juce::ScopedJuceInitialiser_GUI gui;
    brushstack::RenderingShell shell;
    brushstack::FixedScale scale ((float) width / 1024.0f);
    LayerManager manager;
    shell.photo = photoLike (width, height);
    manager.callback = &scale;
    const auto layers = brushstack::buildStack (manager, shell, { 6, 30, 40.0f, 9, 12, 30, 60.0f });
    manager.render (nullptr, false, false);

    brushstack::ViewShell view;
    view.manager = &manager;
    manager.setShell (&view);
    view.photo = shell.photo.get();
    view.view.setBounds (0, 0, width, height);
    auto& addon = *layers.top->getAddon();
    addon.paintBrush().size = 80.0f;
    WorkspaceLayerWidgets::install();
    addon.createTools();
    addon.paintBrush().tool = 0;

    // Diagonally across the picture, a fifth of the brush per move.
    float x = 60.0f, y = 60.0f;
    const auto move = [&]
    {
        x += 11.3f;
        y += 7.5f;
        const juce::Point<float> p (x, y);
        addon.brushMoved (addon.getPaintTool(), p, p, nullptr, 0);
    };
    for (int i = 0; i < 3; ++i)
        move(); // the first moves make the live images and the view's screen image

    ASSERT_EQ (__sanitizer_install_malloc_and_free_hooks (noteAllocation, noteFree), 1);
    counting = true;
    for (int i = 0; i < 24; ++i)
        move();
    counting = false;

    EXPECT_EQ (allocations.load(), 0) << "heap allocations in 24 moves";
    EXPECT_NE (view.last, nullptr);

    addon.brushReleased (addon.getPaintTool(), {});
    addon.removeControls();
    manager.setShell (&shell); // the view's shell goes first
}

#endif
