#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Paints two halves so the snapshot can show that painting really reached the image.
class TwoToneComponent final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff204060));
        g.setColour (juce::Colour (0xffe0a010));
        g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
    }
};
} // namespace

TEST (WindowSnapshot, AWindowOnTheDisplayPaintsItsContent)
{
    juce::DocumentWindow window ("snapshot", juce::Colours::black, 0);
    auto* content = new TwoToneComponent();
    content->setSize (200, 100);
    window.setContentOwned (content, true);
    window.setUsingNativeTitleBar (true);
    window.setVisible (true);
    window.toFront (false);

    // Let the window reach the display and receive its first paint.
    for (int i = 0; i < 20 && ! window.isOnDesktop(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_TRUE (window.isOnDesktop());
    ASSERT_NE (window.getPeer(), nullptr);

    const auto snapshot = content->createComponentSnapshot (content->getLocalBounds());
    // The window manager may adjust the size by a frame's width; the halves stay.
    ASSERT_GE (snapshot.getWidth(), 100);
    EXPECT_EQ (snapshot.getWidth(), content->getWidth());
    EXPECT_EQ (snapshot.getPixelAt (10, 50), juce::Colour (0xff204060));
    EXPECT_EQ (snapshot.getPixelAt (snapshot.getWidth() - 10, 50), juce::Colour (0xffe0a010));
}
