#pragma once

#include "layers/stack/Layer.h"
#include "layers/stack/LayerSettingWidgets.h"

#include <array>

class SxSlider;

/** What the three effects of the background effect share. An effect is a full
    layer that only the background effect holds: it is never in the stack, and
    it writes and reads only its own keys, into the background effect's set
    (no "layerName", "layerOpacity" or "visible"). Its panel is one "Adjust"
    page whose rows the background effect moves into its own page. */
class BackgroundSubEffect : public Layer
{
public:
    BackgroundSubEffect() = default;

    /** Effects keep nothing tied to the document's size. */
    void documentResized (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
    void revertDocumentResize (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}

    int getTabCount() const override { return 0; }

    /** Every change of a widget: refresh, an undo point and a whole render,
        through the callback and manager the background effect lent. */
    void controlChanged (juce::Component* control) override;
    void imageListItemChosen (GenericImageList*, int) override {}

    /** The effect is not in the stack: the layer that holds it is invalidated
        (with everything above it) instead. */
    void renderAndRequest (const SxRectF* box) override;

    /** Writes the effect's keys as saveToPropertySet does, from the copy of its
        settings that its render reads (takeRenderSettings). */
    virtual void saveRenderSettings (SxPropertySet& set) const = 0;

    /** The rows of the first page, in order; empty without a panel. */
    juce::Array<juce::Component*> getFirstTabRows() const;

    /** Set by the background effect for one render when the picture below, the
        size, the scale and this effect's settings are those of its last render:
        work that depends on nothing else (no random draws) may be kept from it. */
    bool inputUnchanged = false;

protected:
    /** The base panel, then the first page as the "Adjust" page. */
    SxMainTabComponent* createAdjustPage();

    /** Binds, names and tooltips a kit slider row, listening to it. */
    void setUpSliderRow (SxSlider& row, float* value, const juce::String& tooltip);

    /** The same for a number of the settings struct, with the range of its entry in the table. */
    template <class Settings, class Table>
    void setUpSliderRow (SxSlider& row, Settings& settings, const Table& table, float Settings::* member,
                         const juce::String& tooltip)
    {
        setUpSliderRow (row, &(settings.*member), tooltip);
        bindSettingSlider (row, settings, table, member);
    }

    /** Lays out the page's rows and shows the bound values. */
    void finishAdjustPage (SxMainTabComponent& page);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundSubEffect)
};

/** Makes the page an "Adjust" page with its tab button: rows spaced rowSpacing
    apart from topMargin down, owned by the main component when one is installed. */
void setUpAdjustPage (SxMainTabComponent& page, int rowSpacing, int topMargin);

/** The effects' tone colours, one of which a randomised effect takes. */
namespace effecttone
{
constexpr int toneCount = 10;

/** Row k of the table as an opaque colour word; rows outside 0..9 answer current. */
juce::uint32 pick (int k, juce::uint32 current) noexcept;

/** The row (int) (10 x r): r in [0, 1) chooses evenly among the ten. */
inline juce::uint32 pickFor (float r, juce::uint32 current) noexcept { return pick ((int) (10.0f * r), current); }
} // namespace effecttone
