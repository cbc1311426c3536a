#pragma once

#include "kit/KitClock.h"
#include "kit/SxCallbacks.h"
#include "kit/lists/GenericImageList.h"
#include "kit/selectors/SxComboBox.h"

class Layer;

/** What the widgets of a layer's panel report to, where a kit widget takes a
    listener interface rather than a callback: each report goes on to the
    layer's hook of the same name (Layer::buttonClicked, sliderValueChanged,
    comboBoxChanged, controlChanged, imageListItemChosen), so the layer types
    override those hooks and never implement the kit's interfaces themselves.
    A member of its layer; the widgets that hold it die with the layer's
    controls, before it. Message thread only. */
class LayerWidgetListener final : public juce::Button::Listener,
                                  public juce::Slider::Listener,
                                  public SxControlChangedCallback,
                                  public SxComboBoxCallback,
                                  public GenericImageListCallback
{
public:
    explicit LayerWidgetListener (Layer& owner) noexcept : layer (owner) {}

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void controlChanged (juce::Component* control) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void imageListItemChosen (GenericImageList* list, int index) override;

private:
    Layer& layer;

    JUCE_DECLARE_NON_COPYABLE (LayerWidgetListener)
};

/** The layer's numbered one-shot timers: a member of its layer that hands
    each tick to Layer::timerCallback. Stopped with the layer. */
class LayerTimers final : public KitMultiTimer
{
public:
    explicit LayerTimers (Layer& owner) noexcept : layer (owner) {}

    void timerCallback (int timerId) override;

private:
    Layer& layer;

    JUCE_DECLARE_NON_COPYABLE (LayerTimers)
};
