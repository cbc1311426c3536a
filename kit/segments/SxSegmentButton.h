#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a segment button asks of the controller that holds it. */
class SxSegmentOwner
{
public:
    /** False while the controller ignores clicks; its buttons are drawn dimmed then. */
    virtual bool areSegmentsEnabled() const = 0;

protected:
    ~SxSegmentOwner() = default;
};

/** One segment of a segment controller, drawn from three slices of small
    interface images (left cap, stretched middle, right cap) in a normal and an
    active set; controls under 27 pixels high use the "seg_small_" pictures,
    others the "seg_phone_" ones. Where a picture is missing a flat rounded
    segment is drawn instead. Owns its children (its caption label). */
class SxSegmentButton : public juce::Button
{
public:
    enum class Kind { left, centre, right };

    SxSegmentButton (const juce::String& name, Kind kind);
    ~SxSegmentButton() override;

    bool selected = false;
    SxSegmentOwner* owner = nullptr;

    Kind getKind() const noexcept { return kind; }

    /** The three picture names (left cap, middle, right cap) drawn at the given
        height in the normal or the active state. */
    juce::StringArray getSliceNames (int height, bool active) const;

    /** Heights below this use the small pictures. */
    static constexpr int smallHeightLimit = 27;
    /** Width of each cap slice. */
    static constexpr int capWidth = 6;
    /** Opacity of a segment while its controller ignores clicks. */
    static constexpr float dimmedOpacity = 0.4f;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    void paintStandIn (juce::Graphics& g, bool active) const;

    Kind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSegmentButton)
};

/** The first segment (and a lone one). */
class SxSegmentLeftButton final : public SxSegmentButton
{
public:
    explicit SxSegmentLeftButton (const juce::String& name) : SxSegmentButton (name, Kind::left) {}
};

/** A segment between the first and the last. */
class SxSegmentCenterButton final : public SxSegmentButton
{
public:
    explicit SxSegmentCenterButton (const juce::String& name) : SxSegmentButton (name, Kind::centre) {}
};

/** The last of two or more segments. */
class SxSegmentRightButton final : public SxSegmentButton
{
public:
    explicit SxSegmentRightButton (const juce::String& name) : SxSegmentButton (name, Kind::right) {}
};

/** The button kind for segment index of count: left first, right last, centre between. */
std::unique_ptr<SxSegmentButton> makeSegmentButton (int index, int count);
