/*
 * Forwards widget reports and timer ticks to the layer's virtual hooks, defined here because the
 * header only forward-declares Layer.
 */
#include "layers/stack/LayerListeners.h"

#include "layers/stack/Layer.h"

void LayerWidgetListener::buttonClicked (juce::Button* button) { layer.buttonClicked (button); }
void LayerWidgetListener::sliderValueChanged (juce::Slider* slider) { layer.sliderValueChanged (slider); }
void LayerWidgetListener::controlChanged (juce::Component* control) { layer.controlChanged (control); }
void LayerWidgetListener::comboBoxChanged (juce::ComboBox* box) { layer.comboBoxChanged (box); }
void LayerWidgetListener::imageListItemChosen (GenericImageList* list, int index) { layer.imageListItemChosen (list, index); }

// One-shot only because Layer::timerCallback stops the identifier; an override must do so too, or
// the timer keeps running.
void LayerTimers::timerCallback (int timerId) { layer.timerCallback (timerId); }
