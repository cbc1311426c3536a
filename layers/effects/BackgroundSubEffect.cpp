/*
 * Gives a layer that lives inside another layer its panel and its change handling. A widget change
 * refreshes the rows, records an undo point and asks for a render, which goes up to the parent
 * when there is one. A panel is built in order: createAdjustPage makes the page, setUpSliderRow
 * binds rows to values, and finishAdjustPage lays the rows out and shows those values.
 */
#include "layers/effects/BackgroundSubEffect.h"

#include "core/SxPixelHelpers.h"
#include "kit/KitShell.h"
#include "kit/looks/KitImages.h"
#include "kit/sliders/SxSlider.h"
#include "kit/sliders/SxSliderBase.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/stack/LayerCallbacks.h"


namespace
{
// The adjustment pages' row spacing and top margin.
constexpr int pageRowSpacing = 5, pageTopMargin = 3;

struct ToneRow { juce::uint8 red, green, blue; };
constexpr std::array<ToneRow, effecttone::toneCount> toneRows { {
    { 201, 201, 145 }, { 189, 189, 105 }, { 135, 135, 100 }, { 171, 159, 79 }, { 184, 191, 68 },
    { 184, 181, 150 }, { 226, 223, 158 }, { 214, 210, 91 }, { 170, 161, 75 }, { 195, 202, 131 },
} };
} // namespace

juce::uint32 effecttone::pick (int k, juce::uint32 current) noexcept
{
    // pickFor (0.37f, c) gets here with k = 3 and answers 171, 159, 79; pickFor (1.0f, c) gets
    // here with 10 and answers c.
    if (k < 0 || k >= toneCount)
        return current;

    const auto& row = toneRows[(size_t) k];
    return makeSxColour (255, row.red, row.green, row.blue);
}

void setUpAdjustPage (SxMainTabComponent& page, int rowSpacing, int topMargin)
{
    page.buildScroller (rowSpacing, topMargin);
    page.buildHomeTab (kitimages::get ("icon_Mtab_adjust"), kitimages::get ("icon_Mtab_adjust_active"),
                       kitimages::get ("icon_Mtab_adjust_active"));
    page.setName ("Adjust");

    if (auto* shell = KitShell::get())
        page.owner = &shell->getMainComponent();
}

//==============================================================================
void BackgroundSubEffect::controlChanged (juce::Component* control)
{
    Layer::controlChanged (control);
    updateControls();
    addUndoPoint();
    renderAndRequest (nullptr);
}

void BackgroundSubEffect::renderAndRequest (const SxRectF* box)
{
    // Marked before the parent is asked: the background effect reads this mark to decide whether
    // the effect's image can be kept.
    setNeedsRender (true);

    if (parent != nullptr)
        parent->renderAndRequest (box);
    else
        Layer::renderAndRequest (box);
}

juce::Array<juce::Component*> BackgroundSubEffect::getFirstTabRows() const
{
    if (tabs.isEmpty())
        return {};

    auto* controller = tabs.getFirst()->getController();
    return controller != nullptr ? controller->getRows() : juce::Array<juce::Component*>();
}

SxMainTabComponent* BackgroundSubEffect::createAdjustPage()
{
    Layer::createControls();

    // The page is made by the base createControls, so that call has to come first.
    auto* page = tabs.getFirst();
    setUpAdjustPage (*page, pageRowSpacing, pageTopMargin);
    return page;
}

void BackgroundSubEffect::setUpSliderRow (SxSlider& row, float* value, const juce::String& tooltip)
{
    row.bindValue (value);
    row.addListener (this);

    if (tooltip.isNotEmpty())
        row.getSlider()->setTooltip (tooltip);
}

void BackgroundSubEffect::finishAdjustPage (SxMainTabComponent& page)
{
    page.layoutRows();
    updateControls();
}
