#pragma once

#include "kit/KitClock.h"
#include "kit/SxComponent.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxScroller.h"
#include "workspace/browser/StyleThumbnailLoader.h"

class PresetImageListButton;
class StyleBrowserServices;

/** Told of the user's work in the style strip. */
class PresetImageListCallback
{
public:
    virtual void presetClicked (const juce::File& presetFile) {}
    virtual void presetListChanged (const juce::File& presetFile) {}

protected:
    ~PresetImageListCallback() = default;
};

/** A preview that the main component rendered for a style. */
class PresetRenderedCacheImage
{
public:
    PresetRenderedCacheImage (const juce::Image& i, const juce::File& f) : image (i), presetFile (f) {}
    virtual ~PresetRenderedCacheImage() = default;

    juce::Image image;
    juce::File presetFile;
};

/** The frame around the chosen thumbnail: white outside, turquoise inside, 2 pixels each. */
class WhiteTurquoiseThickBorderComponent : public SxComponent
{
public:
    explicit WhiteTurquoiseThickBorderComponent (const juce::String& name) : SxComponent (name) {}
    void paint (juce::Graphics& g) override;
};

/** The strip of style thumbnails: one button per style file of the style
    folders, its name underneath, favourites first, each group in natural
    order. A long press (1 s without moving 8 pixels) switches an edit mode in
    which each thumbnail carries a delete icon and a favourite star; a drag
    scrolls. A click on a thumbnail is reported to the callback.

    Every file it lists comes from the user's folders: names are matched
    ignoring case, pictures are decoded by the program's own decoders and kept
    small, off the message thread (they arrive after the strip is built), and a
    style that cannot be read simply shows no picture.
*/
class PresetImageList : public juce::Component,
                        public juce::Button::Listener,
                        private KitMultiTimer
{
public:
    /** services: the layered mode and the working image (not owned; may be null). */
    PresetImageList (const juce::String& folderName, bool vertical, StyleBrowserServices* services);
    ~PresetImageList() override;

    bool busy = false;
    bool swallowRelease = false;
    bool pressPending = false;
    bool hoverPreviews = true;
    juce::String folderName;
    bool editModeAfterRebuild = false;
    const bool vertical;
    StyleBrowserServices* const services;
    bool addSelectionFrame = true;
    int columns = 1;
    bool needsResort = false;
    bool ignoreNextRelease = false;
    bool deleteOnly = false;
    PresetImageListCallback* callback = nullptr;
    float thumbnailSize = 100.0f;
    int labelHeight = 10;

    /** Kept across rebuilds; the main component reads them to skip styles that have a preview. */
    juce::OwnedArray<PresetRenderedCacheImage> renderedPreviews;

    juce::Array<juce::File> findEffectPresetFiles (const juce::String& sub) const;
    juce::Array<juce::File> findEffectThumbnailFiles (const juce::String& sub) const;
    juce::Array<juce::File> findLayerPresetFiles (const juce::String& sub) const;
    juce::Array<juce::File> findLayerThumbnailFiles (const juce::String& sub) const;
    juce::Array<juce::File> getAllPresetFiles() const;
    virtual juce::File getEffectPresetFolder (const juce::String& sub) const;
    juce::File getLayerPresetFolder (const juce::String& sub) const;

    /** Shows image as the style's picture now and in later rebuilds. */
    void setRenderedPreview (const juce::File& presetFile, const juce::Image& image);
    void toggleEditMode();
    void rebuild();
    void addThumbnail (int index, int x, int y);

    /** Whether pictures of the last rebuild are still being decoded (off the message thread). */
    bool isLoadingThumbnails() const noexcept { return thumbnailLoader.isLoading(); }

    bool isEditing() const noexcept { return editMode && ! busy && ! deleteIcons.isEmpty(); }
    bool hasSelection() const;
    void hideSelection();
    void discardRenderedPreviews();
    void saveFavourites();
    bool isLayerPreset (const juce::File& file) const;

    const juce::StringArray& getFavourites() const noexcept { return favourites; }
    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }
    const juce::Array<PresetImageListButton*>& getButtons() const noexcept { return buttons; }
    const juce::Array<SxImageButton*>& getDeleteIcons() const noexcept { return deleteIcons; }
    const juce::Array<SxImageButton*>& getFavouriteIcons() const noexcept { return favouriteIcons; }
    const juce::Array<SxImageComponent*>& getLayerBadges() const noexcept { return layerBadges; }
    SxScroller* getScroller() const noexcept { return scroller.get(); }
    juce::Component* getContent() const noexcept { return content; }
    juce::Component* getSelectionFrame() const noexcept { return selectionFrame; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void handleCommandMessage (int) override { toggleEditMode(); }
    void buttonClicked (juce::Button* button) override;

    static constexpr int longPressTimer = 100, resortTimer = 200;
    /** A press held a second is a long press (edit mode), not a slow click;
        the list re-sorts once a moved thumbnail's 300 ms fade has run. */
    static constexpr int longPressMs = 1000, resortMs = 350, fadeMs = 300;
    /** A press that moves further than this scrolls instead of clicking. */
    static constexpr int dragThreshold = 8;
    static constexpr const char* favouritesSetting = "presetFavString";

private:
    void timerCallback (int timerId) override;
    void layoutScroller();
    void deleteStyle (int index);
    void toggleFavourite (int index, SxImageButton& star);
    void chooseThumbnail (PresetImageListButton& thumbnail);
    bool hasWorkingImage() const;
    void showLoadedThumbnail (const juce::File& presetFile, const juce::Image& picture);

    std::unique_ptr<SxScroller> scroller;
    EaseComponentAnimator animator;
    WhiteTurquoiseThickBorderComponent* selectionFrame = nullptr;   // owned by content
    juce::Component* content = nullptr;                              // owned by the scroller
    juce::Array<PresetImageListButton*> buttons;
    juce::Array<SxImageButton*> deleteIcons, favouriteIcons;
    juce::Array<SxImageComponent*> layerBadges;
    juce::StringArray favourites;
    juce::Array<juce::File> presetFiles, thumbnailFiles, layerPresetFiles, layerThumbnailFiles;
    bool editMode = false;
    juce::Point<int> viewPositionAtPress;
    // Last, so that it stops (and delivers nothing more) before the thumbnails go.
    StyleThumbnailLoader thumbnailLoader { [this] (const juce::File& f, const juce::Image& picture) { showLoadedThumbnail (f, picture); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageList)
};
