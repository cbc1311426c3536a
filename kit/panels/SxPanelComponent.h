#pragma once

#include "kit/layout/HorizontalTileComponent.h"
#include "kit/SxComponent.h"

/** The kit's tiled frame: a 27-pixel title bar (unless noTitleBar), a dark
    body and a bottom bar, all inside a child "mainContainer"; the owner's
    content goes on top of it. Nothing is built until buildPanel, which the
    owner calls once after giving the panel its bounds.

    The title label always exists after buildPanel and follows setTitle; it is a
    child of the panel only when the title bar is shown; titleLabel owns it in
    both cases.
*/
class SxPanelComponent : public SxComponent
{
public:
    SxPanelComponent (bool noTitleBar, bool extendedBottom);
    ~SxPanelComponent() override;

    void setTitle (const juce::String& text);

    virtual void buildPanel();
    virtual void buildTitleBar (juce::Component* container);

    const bool noTitleBar;
    const bool extendedBottom;
    juce::String title;
    std::unique_ptr<juce::Label> titleLabel;

    /** A three-image tile of the named interface images. */
    static HorizontalTileComponent* makeTile (const juce::String& left, const juce::String& centre, const juce::String& right);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPanelComponent)
};

/** The same frame for modal dialogs, always with a title bar. */
class SxDialogPanelComponent : public SxPanelComponent
{
public:
    SxDialogPanelComponent();

    /** Adds the inset strip across the dialog's top. */
    virtual void buildDialogBody();
};
