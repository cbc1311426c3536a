#pragma once

#include "kit/KitClock.h"
#include "kit/SxComponent.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "workspace/layerlist/LayerCenterItem.h"

class Layer;
class LayerController;
class SubLayerItem;
class SxImageButton;
class SxImageComponent;
class SxSliderBase;
class SxComboBox;

/** The layer list's row of one layer: eye button, name, background that shows
    the selection, and per type an opacity slider or the background effect's
    lock; sub-layer rows below it.

    The row holds only a weak reference to its layer: the shell rebuilds the
    stack behind the list (undo, styles, new image, project open), and a row
    whose layer is gone paints and ignores every click and control. */
class LayerItem : public SxComponent,
                  public juce::Button::Listener,
                  public SxControlChangedCallback,
                  public KitMultiTimer,
                  public LayerCenterItemCallback,
                  public juce::Slider::Listener,
                  public juce::ComboBox::Listener
{
public:
    explicit LayerItem (Layer* layer);
    ~LayerItem() override;

    static constexpr int subRowHeight = 26;

    virtual int getRowHeight() const { return 41; }
    virtual int getItemHeight() const;
    virtual bool hasSelectedSubItem() const;
    virtual void buildItem();
    virtual juce::String getBackgroundImage (bool selected) const;
    virtual int getSubLayerCount() const;
    /** Hands the sub-layer to the row's layer and adds its row; null (and the
        sub-layer freed) when the row shows no layer. */
    virtual SubLayerItem* addSubLayerItem (std::unique_ptr<Layer> subLayer, int index);
    virtual void moveSubLayerItem (int index, SubLayerItem* item);
    virtual void layoutSubItems();
    virtual int getDropIndex (SubLayerItem* item) const;
    virtual void hideVisibilityButton();

    /** The layer, or null once the stack no longer holds it. */
    Layer* getLayer() const { return layer.get(); }

    void update() override;
    void controlChanged (juce::Component* control) override;
    void layerNameEdited (const juce::String& newName) override;
    void timerCallback (int timerId) override;

    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void sliderValueChanged (juce::Slider* slider) override { controlChanged (slider); }
    void comboBoxChanged (juce::ComboBox* box) override { controlChanged (box); }

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    LayerController* controller = nullptr;
    EaseComponentAnimator animator;
    bool dragging = false;
    bool backgroundEffectRow = false;
    LayerCenterItem* centreItem = nullptr;
    SxSliderBase* opacitySlider = nullptr;
    juce::Array<SubLayerItem*> subItems;
    SxImageComponent* backgroundImage = nullptr;
    SxImageButton* visibilityButton = nullptr;
    SxComponent* subItemContainer = nullptr;

protected:
    void showEye (const juce::String& normal, const juce::String& pressed);
    void showBackground (const juce::String& imageName);
    void placeSubItems (bool animate);

    juce::WeakReference<Layer> layer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerItem)
};

/** The taller row of the paint-type layers, with the blend-mode combo box. */
class CorvellaLayerItem : public LayerItem
{
public:
    /** blendIndex belongs to the layer and is read only while the layer lives. */
    CorvellaLayerItem (Layer* layer, int* blendIndex);

    int getRowHeight() const override { return 61; }
    void buildItem() override;
    juce::String getBackgroundImage (bool selected) const override;
    /** The blend list's choice goes to the layer's listBlendStyleChosen; the rest as in every row. */
    void controlChanged (juce::Component* control) override;
    virtual void addBlendItem (const juce::String& text, int id);

    int* blendIndex;
    juce::StringArray blendNames;
    juce::Array<int> blendIds;
    SxComboBox* blendBox = nullptr;
};

/** The short row of a sub-layer under its layer's row. */
class SubLayerItem : public LayerItem
{
public:
    explicit SubLayerItem (Layer* subLayer);

    int getRowHeight() const override { return subRowHeight; }
    int getItemHeight() const override { return subRowHeight; }
    void buildItem() override;
    void update() override;
    void controlChanged (juce::Component* control) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    Layer* getSubLayer() const { return layer.get(); }

    LayerItem* parentItem = nullptr;
};
