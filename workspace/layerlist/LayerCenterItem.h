#pragma once

#include "kit/SxComponent.h"

class LayerItem;
class SxLabel;

/** How the name part of a row reports an edited name to its row. */
class LayerCenterItemCallback
{
public:
    virtual ~LayerCenterItemCallback() = default;
    virtual void layerNameEdited (const juce::String& newName) = 0;
};

/** The middle of a layer row: the editable name label on its background. */
class LayerCenterItem : public SxComponent,
                        public juce::Button::Listener,
                        public juce::Label::Listener
{
public:
    LayerCenterItem (const juce::String& name, LayerCenterItemCallback* callback);
    ~LayerCenterItem() override;

    virtual void itemButtonClicked (juce::Button*) {}
    virtual void buildItem();

    void buttonClicked (juce::Button* button) override { itemButtonClicked (button); }
    void labelTextChanged (juce::Label* label) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    SxLabel* nameLabel = nullptr;
    LayerCenterItemCallback* callback = nullptr;
    juce::String name;
    LayerItem* ownerItem = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerCenterItem)
};

/** The name part of a sub-layer row: a plain dark label. */
class SubLayerCenterItem : public LayerCenterItem
{
public:
    using LayerCenterItem::LayerCenterItem;

    void buildItem() override;
    void mouseUp (const juce::MouseEvent&) override;
};
