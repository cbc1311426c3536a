#pragma once

#include "app/wizards/SxInfoWizardController.h"

/** The tips pages the product shows once after installation and on request
    (the "infoButton" and the menu command). */
namespace startuptips
{
constexpr const char* identifier = "corvellaStartupTips";
constexpr const char* link = "infoPage";
/** Half the pages' pixel size: they are drawn for double-density screens. */
constexpr float pageWidth = 680.0f, pageHeight = 477.0f;

/** The four embedded pages in order (through the framework's image cache). */
std::vector<juce::Image> pages();

/** Opens the tips: forced always, unforced only while due. A run without a
    person at the screen (a batch run, a host's replay) never shows them and
    leaves the settings value alone, since the modal loop would wait forever.
    True when the tips were shown. */
bool show (bool force, bool unattended, const SxInfoWizardController::Host& host);
} // namespace startuptips
