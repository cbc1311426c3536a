#pragma once

#include "../AppTestHelpers.h"
#include "SteppedKitClock.h"
#include "SettledWindow.h"
#include "SyntheticMouse.h"
#include "app/commands/MainCommands.h"
#include "app/ui/MainLayout.h"

#include <functional>

namespace uitest
{
/** The product component, counting what the window's buttons and commands reach. */
struct CountingComponent : CorvellaAppComponent
{
    int saves = 0, projectSaves = 0, projectDialogs = 0, undos = 0, redos = 0, photoRequests = 0;
    LayerGroupSummary groups { 1, 0, {}, 3 };
    /** The information page (the product ships none). */
    juce::String infoUrl;

    void saveImage() override { ++saves; }
    void saveProject() override { ++projectSaves; }
    void openProjectDialog() override { ++projectDialogs; }
    void undoEffect() override { ++undos; }
    void redoEffect() override { ++redos; }
    void getPhoto() override { ++photoRequests; }
    LayerGroupSummary describeLayerGroups() override { return groups; }
    juce::String getInfoUrl() const override { return infoUrl; }
};

/** A main window around a counting component started under the given parent
    process (which decides the host kind), with the kit's clock stepped by hand. */
struct UiWindow
{
    explicit UiWindow (const juce::String& parent = "/usr/bin/bash",
                       std::function<void (CountingComponent&)> beforeBuild = {})
    {
        auto c = std::make_unique<CountingComponent>();
        c->parentLookup = [parent] { return parent; };
        if (beforeBuild)
            beforeBuild (*c);
        main = c.get();
        window = std::make_unique<QeltMainWindow> (std::move (c));
    }
    ~UiWindow() { window.reset(); }

    juce::Component* widget (const juce::String& name) const { return testsupport::findNamed (*main, name); }

    /** A grey ramp as the working and original image, shown and with the controls on. */
    void giveImage (int width = 400, int height = 300)
    {
        auto image = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto v = (juce::uint32) ((x * 255) / juce::jmax (1, width - 1));
                const auto w = (juce::uint32) ((y * 255) / juce::jmax (1, height - 1));
                // Alpha is the first byte in memory, then red, green and blue.
                image->setPixel (0xffu | (v << 8) | (w << 16) | (((v + w) / 2) << 24), x, y);
            }
        main->setImages (image, image);
        main->getDocument()->setImage (image.get());
        main->enableControls();
    }

    apptest::FreshHome home;
    testsupport::SteppedKitClock clock;
    std::unique_ptr<QeltMainWindow> window;
    CountingComponent* main = nullptr;
};
} // namespace uitest
