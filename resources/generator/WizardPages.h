#pragma once

#include <juce_graphics/juce_graphics.h>

/** The four start-up tips pages, "corvellaWizardPage_01.png" to "_04.png",
    1360 x 954 (shown at half size): opening a photo, painting colour on
    layers, applying styles and saving. */
bool writeWizardPages (const juce::File& folder, juce::String& error);

/** One page, for tests and the sheet (index 0 to 3). */
juce::Image renderWizardPage (int index);
