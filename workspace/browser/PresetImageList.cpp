/*
 * Builds a scrolling strip of picture buttons from the style files on disk and turns presses on it
 * into choosing, deleting or marking a favourite. rebuild() reads the folders, sorts the files and
 * has addThumbnail() make the components, favourites first; a picture comes from the rendered
 * previews or arrives later through showLoadedThumbnail(). Presses on the nested components also
 * reach the list's own mouse methods, where swallowRelease, pressPending and ignoreNextRelease
 * tell a click, a drag and a long press apart. The constructor reads the favourites but builds
 * nothing, so rebuild() must be called before the strip has content.
 */
#include "workspace/browser/PresetImageList.h"

#include "core/AppServices.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "platform/FolderListing.h"
#include "workspace/browser/PresetImageListButton.h"
#include "workspace/browser/StyleBrowserServices.h"
#include "workspace/browser/StyleOrder.h"

namespace
{
constexpr const char* effectFolderName = "EffectPresets";
constexpr const char* layerFolderName = "Layer_Presets";
constexpr int spacing = 5;                  // between thumbnails and around them
constexpr int captionRoom = 13;             // list height left for the gaps around a thumbnail row
constexpr int captionLabelHeight = 24;
constexpr int captionWidth = 75;
constexpr float captionFontHeight = 9.0f;
constexpr int deleteIconSize = 29, starSize = 23, badgeSize = 23;
constexpr int scrollBarThickness = 10;
constexpr float normalOpacity = 0.9f;

// The extension is lowered before the test, so the predicates compare with lower-case text and
// "A.JPG" counts as ".jpg". A folder that does not exist gives an empty list, not an error.
juce::Array<juce::File> listMatching (const juce::File& folder, const std::function<bool (const juce::String&)>& extensionMatches)
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;
    for (const auto& file : platform::listFiles (folder, {}))
        if (extensionMatches (file.getFileExtension().toLowerCase()))
            files.add (file);
    return files;
}

juce::File withSub (const juce::File& folder, const juce::String& sub)
{
    return sub.isEmpty() ? folder : folder.getChildFile (sub);
}

// The same image at full opacity serves the normal, hover and pressed states, so an icon's
// visibility depends on the component's alpha alone.
void setIconImage (SxImageButton& button, const juce::Image& image)
{
    button.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                      juce::Colours::transparentBlack, image, 1.0f, juce::Colours::transparentBlack);
}

// The button must really be an SxKitImageButton, since the cast is unchecked. The normal state is
// drawn at 0.9 and the others at 1.0, which makes a thumbnail light up slightly under the pointer.
// With resizeToImage set the button may take the picture's size, so callers set its bounds
// afterwards.
void setThumbnailImage (juce::ImageButton& button, bool resizeToImage, bool keepProportions, const juce::Image& image)
{
    auto& kitButton = static_cast<SxKitImageButton&> (button);
    kitButton.setImages (resizeToImage, true, keepProportions, image, normalOpacity, juce::Colours::transparentBlack,
                         image, 1.0f, juce::Colours::transparentBlack, image, 1.0f, juce::Colours::transparentBlack);
}

// Alpha alone is not enough: a JUCE component with alpha 0 still receives clicks, and an invisible
// delete icon would catch those meant for the thumbnail.
void showTakingClicks (juce::Component& c, bool shown)
{
    c.setAlpha (shown ? 1.0f : 0.0f);
    c.setInterceptsMouseClicks (shown, shown);
}
} // namespace

void WhiteTurquoiseThickBorderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, getWidth(), getHeight(), 2);
    // Starting 2 pixels in and being 4 smaller each way, the inner ring touches the outer one
    // without covering it: a frame of 105 gets an inner rectangle of 101.
    g.setColour (juce::Colour (78, 191, 208));
    g.drawRect (2, 2, getWidth() - 4, getHeight() - 4, 2);
}

PresetImageList::PresetImageList (const juce::String& folder, bool isVertical, StyleBrowserServices* browserServices)
    : folderName (folder), vertical (isVertical), services (browserServices)
{
    // Without a shell, or with nothing stored, the favourites stay empty and the strip is simply
    // in sorted order.
    if (auto* shell = KitShell::get())
    {
        const auto stored = shell->getUserSettings().getValue (favouritesSetting);
        if (stored.isNotEmpty())
            favourites = styleorder::parseFavourites (stored);
    }
}

PresetImageList::~PresetImageList()
{
    // Deleting the scroller takes the content and its thumbnails along, so the animations that
    // work on them are ended first.
    animator.cancelAllAnimations (false);
    scroller.reset();
}

juce::File PresetImageList::getEffectPresetFolder (const juce::String& sub) const
{
    auto folder = AppServices::get().getAppDataFolder().getChildFile (effectFolderName);
    // In the layered mode the styles are read straight from the common folder; otherwise each list
    // has its own subfolder, named by folderName.
    if (! StyleBrowserServices::layeredMode (services))
        folder = folder.getChildFile (folderName);
    return withSub (folder, sub);
}

juce::File PresetImageList::getLayerPresetFolder (const juce::String& sub) const
{
    return withSub (AppServices::get().getAppDataFolder().getChildFile (layerFolderName), sub);
}

juce::Array<juce::File> PresetImageList::findEffectPresetFiles (const juce::String& sub) const
{
    // "*.pre*": both kinds of style share the folder.
    return listMatching (getEffectPresetFolder (sub), [] (const juce::String& ext) { return ext.startsWith (".pre"); });
}

juce::Array<juce::File> PresetImageList::findEffectThumbnailFiles (const juce::String& sub) const
{
    return listMatching (getEffectPresetFolder (sub), [] (const juce::String& ext) { return ext == ".jpg"; });
}

juce::Array<juce::File> PresetImageList::findLayerPresetFiles (const juce::String& sub) const
{
    return listMatching (getLayerPresetFolder (sub), [] (const juce::String& ext) { return ext == ".pre"; });
}

juce::Array<juce::File> PresetImageList::findLayerThumbnailFiles (const juce::String& sub) const
{
    return listMatching (getLayerPresetFolder (sub), [] (const juce::String& ext) { return ext == ".jpg"; });
}

// Reads the folders afresh, so the result can differ from presetFiles, which holds what the last
// rebuild() found.
juce::Array<juce::File> PresetImageList::getAllPresetFiles() const
{
    auto files = findEffectPresetFiles ({});
    if (StyleBrowserServices::layeredMode (services))
        files.addArray (findLayerPresetFiles ({}));
    styleorder::sortFiles (files);
    return files;
}

bool PresetImageList::isLayerPreset (const juce::File& file) const
{
    // A ".pre" file in the layer folder looks like an effect style by its extension, so it is
    // recognised by its place in layerPresetFiles. That list is filled by rebuild() in the layered
    // mode; before that, only ".prel" is recognised.
    return file.getFileExtension().equalsIgnoreCase (".prel") || layerPresetFiles.contains (file);
}

bool PresetImageList::hasWorkingImage() const
{
    return services != nullptr && services->hasWorkingImage();
}

void PresetImageList::setRenderedPreview (const juce::File& presetFile, const juce::Image& image)
{
    // An existing entry is overwritten, so a style rendered repeatedly does not pile up images.
    // rebuild() leaves the cache alone, and addThumbnail() looks there before it asks the loader.
    PresetRenderedCacheImage* entry = nullptr;
    for (auto* cached : renderedPreviews)
        if (cached->presetFile == presetFile)
            entry = cached;
    if (entry != nullptr)
        entry->image = image;
    else
        renderedPreviews.add (std::make_unique<PresetRenderedCacheImage> (image, presetFile));

    for (auto* button : buttons)
    {
        if (button->presetFile != presetFile)
            continue;
        // The button was made with a buffered image; buffering ends here so that the new picture
        // is drawn directly.
        button->setBufferedToImage (false);
        setThumbnailImage (*button, false, false, image);
        button->repaint();
    }
}

// Called by the loader when a picture is ready. The button is looked up by file, not by position,
// so a picture for a style that is no longer listed finds no match and is dropped.
void PresetImageList::showLoadedThumbnail (const juce::File& presetFile, const juce::Image& picture)
{
    if (! picture.isValid())
        return;
    // A preview rendered meanwhile is the better picture.
    for (auto* cached : renderedPreviews)
        if (cached->presetFile == presetFile)
            return;
    for (auto* button : buttons)
    {
        if (button->presetFile != presetFile)
            continue;
        // Placed as a picture decoded while the strip was built would have been.
        const auto bounds = button->getBounds();
        setThumbnailImage (*button, true, true, picture);
        button->setBounds (bounds);
        button->repaint();
    }
}

bool PresetImageList::hasSelection() const
{
    // The frame is created with alpha 0 and not visible, so its existence says nothing; both
    // visibility and alpha have to be tested.
    return selectionFrame != nullptr && selectionFrame->isVisible() && selectionFrame->getAlpha() > 0.0f;
}

void PresetImageList::hideSelection()
{
    if (selectionFrame != nullptr)
        animator.fadeOut (selectionFrame, fadeMs);
}

// Clears the cache but not the buttons: they go on showing the rendered pictures until the next
// rebuild().
void PresetImageList::discardRenderedPreviews()
{
    renderedPreviews.clear();
    hideSelection();
}

void PresetImageList::saveFavourites()
{
    if (auto* shell = KitShell::get())
    {
        auto& settings = shell->getUserSettings();
        settings.setValue (favouritesSetting, styleorder::formatFavourites (favourites));
        settings.saveIfNeeded();
    }
}

void PresetImageList::rebuild()
{
    thumbnailLoader.clear();
    // The arrays and the two raw pointers refer to components that go with the scroller, and
    // animations may still be working on them. Hence the order: stop the animations, forget the
    // pointers, then delete.
    if (scroller != nullptr)
    {
        animator.cancelAllAnimations (false);
        deleteIcons.clear();
        favouriteIcons.clear();
        layerBadges.clear();
        buttons.clear();
        selectionFrame = nullptr;
        content = nullptr;
        scroller.reset();
    }
    buttons.clear();

    // A rebuild in the edit mode that does not keep it leaves the modal state too.
    if (editMode && ! editModeAfterRebuild)
    {
        editMode = false;
        deleteOnly = false;
        if (auto* shell = KitShell::get())
            shell->hideOverlay (this);
    }

    const bool layered = StyleBrowserServices::layeredMode (services);
    // The layer files are merged into presetFiles and also kept apart, because isLayerPreset()
    // needs to know which ones came from the layer folder. Sorting follows the merge, so both
    // kinds are mixed in one order.
    presetFiles = findEffectPresetFiles ({});
    layerPresetFiles.clear();
    layerThumbnailFiles.clear();
    if (layered)
    {
        layerPresetFiles = findLayerPresetFiles ({});
        presetFiles.addArray (layerPresetFiles);
    }
    styleorder::sortFiles (presetFiles);
    thumbnailFiles = findEffectThumbnailFiles ({});
    if (layered)
    {
        layerThumbnailFiles = findLayerThumbnailFiles ({});
        thumbnailFiles.addArray (layerThumbnailFiles);
    }
    styleorder::sortFiles (thumbnailFiles);

    scroller = std::make_unique<SxScroller> ("ImageListScroller");
    scroller->setComponentID ("scrollerComponent");
    scroller->setHorizontal (! vertical);
    // Listening to nested components as well brings presses on thumbnails and icons to this list's
    // mouseDown(), mouseDrag() and mouseUp(), on which the long press depends.
    scroller->addMouseListener (this, true);
    scroller->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (*scroller);
    SxBounds::set (*scroller, "0, 0, parent.width, parent.height");

    // With no styles, content and selectionFrame stay null and the scroller stays empty; the
    // methods that use those pointers test for null.
    if (presetFiles.isEmpty())
    {
        editMode = false;
        return;
    }

    editMode = editModeAfterRebuild;
    labelHeight = captionLabelHeight;
    const int n = presetFiles.size();
    // A strip 142 pixels high gives thumbnails of 142 - 13 - 24 = 105. A vertical list 212 wide
    // with 2 columns gives (212 - 12) / 2 - 5 = 95; this is integer division, so a remainder is
    // dropped. jmax prevents a division by zero when columns is 0.
    if (vertical)
        thumbnailSize = (float) ((getWidth() - 12) / juce::jmax (1, columns) - spacing);
    else
        thumbnailSize = (float) (getHeight() - captionRoom - labelHeight);

    content = new SxComponent ("insideComponent");
    // The vertical height is provisional and is set again once the last row is known. The
    // horizontal width is final: ten thumbnails of 105 need 10 * 105 + 10 * 5 + 5 = 1105.
    if (vertical)
        content->setBounds (0, 0, getWidth(), (int) (n * thumbnailSize * 2));
    else
        content->setBounds (0, 0, (int) (n * thumbnailSize + n * spacing + spacing), getHeight());
    content->setVisible (true);

    int x = spacing, y = spacing;
    // Starts a new row when the next thumbnail would cross the right edge. With a width of 212 and
    // a size of 95, x runs 5, 105, 205; as 205 + 95 exceeds 212, the third goes to x = 5, y = 105.
    // A horizontal strip has room for exactly its n thumbnails, so they stay in one row.
    const auto place = [&] (int index)
    {
        addThumbnail (index, x, y);
        x = (int) (x + thumbnailSize + spacing);
        if (x + thumbnailSize > content->getWidth())
        {
            x = spacing;
            y = (int) (y + thumbnailSize + spacing);
        }
    };
    // The first pass places the favourites and the second the rest, each in sorted order. For
    // files A, B, C with C a favourite, the buttons come out as C, A, B, so a position in buttons
    // is not an index into presetFiles. Favourites go by name without extension, so files that
    // share a name share the mark.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i)
            if (favourites.contains (presetFiles[i].getFileNameWithoutExtension()) == (pass == 0))
                place (i);

    if (vertical)
    {
        scroller->setScrollBarsShown (true, false);
        content->setBounds (0, 0, scroller->getWidth(), (int) (y + thumbnailSize + spacing));
    }
    else
    {
        scroller->setScrollBarsShown (false, true);
    }
    scroller->setScrollBarThickness (scrollBarThickness);
    // From here the scroller owns content, and deleting the scroller deletes the thumbnails too.
    scroller->setViewedComponent (content, true);
    content->addMouseListener (scroller.get(), true);
    layoutScroller();

    editModeAfterRebuild = false;
}

// index refers to presetFiles, while x and y are the place in content. The children are added from
// back to front: shadow, caption, button, then the icons that must lie above the picture.
// editModeAfterRebuild decides how the icons start, so rebuild() resets it only after the last
// thumbnail.
void PresetImageList::addThumbnail (int index, int x, int y)
{
    const auto& file = presetFiles.getReference (index);
    const auto name = file.getFileNameWithoutExtension();
    const int s = (int) thumbnailSize;

    auto* shadow = new juce::ImageComponent();
    shadow->setImage (kitimages::get ("shadow-preset"), juce::RectanglePlacement::stretchToFit);
    shadow->setBounds (x, y, s + 6, s + 6);
    shadow->setInterceptsMouseClicks (false, false);
    content->addAndMakeVisible (shadow);

    auto* button = new PresetImageListButton (juce::String (index));
    button->presetFile = file;

    // A rendered preview needs no decoding, so the loader is asked only for styles without one.
    // Until it answers, the button has an empty picture.
    juce::Image picture;
    for (auto* cached : renderedPreviews)
        if (cached->presetFile == file)
            picture = cached->image;
    // Pictures are kept at twice the thumbnail's size, like the interface images.
    if (! picture.isValid())
        thumbnailLoader.request (file, thumbnailFiles, 2 * juce::jmax (1, s));

    setThumbnailImage (*button, true, true, picture);
    button->owner = this;
    button->setBounds (x, y, s, s);
    button->addListener (this);
    button->setBufferedToImage (true);
    const int w = button->getWidth(), h = button->getHeight();

    if (! vertical)
    {
        auto* label = new juce::Label ("presetLabel", name);
        label->setFont (juce::Font (captionFontHeight));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setMinimumHorizontalScale (1.0f);
        label->setJustificationType (juce::Justification::centred);
        label->setSize (captionWidth, labelHeight);
        // The caption is centred under the picture: for a thumbnail of 105 at (5, 5) its centre is
        // x = 5 + 52 = 57, y = 5 + 105 + 12 = 122.
        label->setCentrePosition (button->getX() + w / 2, (int) (y + h + labelHeight * 0.5));
        label->setInterceptsMouseClicks (false, false);
        content->addAndMakeVisible (label);
        button->captionLabel = label;
    }

    content->addAndMakeVisible (button);
    buttons.add (button);

    // One frame serves the whole strip. It is made along with file 0, wherever that one is placed,
    // and chooseThumbnail() moves it and brings it to the front.
    if (index == 0)
    {
        selectionFrame = new WhiteTurquoiseThickBorderComponent ("borderImageComp");
        selectionFrame->setBounds (x, y, s, s);
        selectionFrame->setInterceptsMouseClicks (false, false);
        selectionFrame->setAlpha (0.0f);
        // Hidden until a thumbnail is chosen; a list without a frame never shows it.
        content->addChildComponent (selectionFrame);
    }

    auto* deleteIcon = new SxImageButton (juce::String (index));
    setIconImage (*deleteIcon, kitimages::get ("butn_close"));
    deleteIcon->setBounds ((int) (button->getX() + w * 0.05), button->getY() + 2, deleteIconSize, deleteIconSize);
    showTakingClicks (*deleteIcon, editModeAfterRebuild);
    deleteIcon->addListener (this);
    deleteIcon->setTooltip ("Permanently deletes this preset");
    content->addAndMakeVisible (deleteIcon);
    deleteIcons.add (deleteIcon);

    const bool favourite = favourites.contains (name);
    auto* star = new SxImageButton (juce::String (index));
    setIconImage (*star, kitimages::get (favourite ? "butn_favorite_active" : "butn_favorite"));
    star->setBounds ((int) (button->getX() + w * 0.65), button->getY() + 5, starSize, starSize);
    // Outside the edit mode a favourite's star stays visible as a mark but takes no clicks. With
    // deleteOnly set, no star is shown.
    star->setAlpha (! deleteOnly && (editModeAfterRebuild || favourite) ? 1.0f : 0.0f);
    star->setInterceptsMouseClicks (! deleteOnly && editModeAfterRebuild, ! deleteOnly && editModeAfterRebuild);
    star->addListener (this);
    star->setTooltip ("Moves this preset to the beginning");
    content->addAndMakeVisible (star);
    favouriteIcons.add (star);

    if (isLayerPreset (file))
    {
        auto* badge = new SxImageComponent (juce::String (index));
        badge->setImage (kitimages::get ("icon_Mtab_append_preset_active"));
        // The badge uses the same corner as the delete icon, so the two are shown in turn: the
        // badge outside the edit mode, the icon inside it.
        badge->setBounds ((int) (button->getX() + w * 0.05 + 2), button->getY() + 5, badgeSize, badgeSize);
        badge->setAlpha (editModeAfterRebuild ? 0.0f : 1.0f);
        badge->setInterceptsMouseClicks (false, false);
        content->addAndMakeVisible (badge);
        layerBadges.add (badge);
    }
}

// A strip narrower than the list is centred by giving the scroller the content's width: three
// thumbnails of 105 take 335 pixels, centred in a list of 800. Otherwise the scroller fills the
// list and scrolls.
void PresetImageList::layoutScroller()
{
    if (vertical || content == nullptr || scroller == nullptr)
        return;
    if (content->getWidth() < getWidth())
        SxBounds::set (*scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String (content->getWidth())
                                      + ", top + " + juce::String (scroller->getHeight()));
    else
        SxBounds::set (*scroller, "0, 0, parent.width, parent.height");
}

// Only the scroller is placed again; thumbnails keep the size worked out by the last rebuild().
void PresetImageList::resized()
{
    layoutScroller();
}

void PresetImageList::toggleEditMode()
{
    if (buttons.isEmpty() || busy)
        return;
    // A long press switches the mode while the button is still held, so the release that follows
    // must not count as a click. The next mouseDown() clears the flag.
    swallowRelease = true;
    auto* shell = KitShell::get();

    if (editMode)
    {
        editMode = false;
        if (shell != nullptr)
            shell->hideOverlay (this);
        for (auto* icon : deleteIcons)
        {
            icon->setInterceptsMouseClicks (false, false);
            animator.fadeOut (icon, fadeMs);
        }
        for (auto* badge : layerBadges)
            animator.fadeIn (badge, fadeMs);
        // Stars and buttons are added in pairs, so the same position belongs to the same style. A
        // favourite's star stays visible and only stops taking clicks.
        for (int i = 0; i < favouriteIcons.size(); ++i)
        {
            auto* star = favouriteIcons[i];
            star->setInterceptsMouseClicks (false, false);
            if (! favourites.contains (buttons[i]->presetFile.getFileNameWithoutExtension()))
                animator.fadeOut (star, fadeMs);
        }
        // deleteOnly lasts for one stay in the edit mode, so a caller has to set it again before
        // the next. The re-sort waits 350 ms, letting the 300 ms fades finish before rebuild()
        // deletes the icons.
        deleteOnly = false;
        startTimer (resortTimer, resortMs);
        return;
    }

    editMode = true;
    if (shell != nullptr)
        shell->showOverlay (this, false);
    for (auto* icon : deleteIcons)
    {
        animator.fadeIn (icon, fadeMs);
        icon->setInterceptsMouseClicks (true, true);
    }
    for (auto* badge : layerBadges)
        animator.fadeOut (badge, fadeMs);
    if (! deleteOnly)
        for (auto* star : favouriteIcons)
        {
            animator.fadeIn (star, fadeMs);
            star->setInterceptsMouseClicks (true, true);
        }
}

void PresetImageList::buttonClicked (juce::Button* button)
{
    // Nothing reacts without a working image, nor when the press has already become a drag or a
    // long press.
    if (! hasWorkingImage() || swallowRelease)
        return;
    // Each thumbnail's icons were added with it, so an icon's place in its list
    // is its thumbnail's, and the thumbnail names the style: told apart by identity.
    const auto styleAt = [this] (int place) { return presetFiles.indexOf (buttons[place]->presetFile); };
    auto* icon = dynamic_cast<SxImageButton*> (button);

    if (const int place = deleteIcons.indexOf (icon); icon != nullptr && place >= 0)
        deleteStyle (styleAt (place));
    else if (const int star = favouriteIcons.indexOf (icon); icon != nullptr && star >= 0)
        toggleFavourite (styleAt (star), *icon);
    else if (auto* thumbnail = dynamic_cast<PresetImageListButton*> (button))
        chooseThumbnail (*thumbnail);
}

// index is a place in presetFiles; an index outside it yields an empty File and ends the method.
// The file is copied, because rebuild() refills the array. If the deletion fails, the favourites,
// the cache and the strip are left as they were.
void PresetImageList::deleteStyle (int index)
{
    const auto file = presetFiles[index];
    if (file == juce::File() || ! file.deleteFile())
        return;

    const auto name = file.getFileNameWithoutExtension();
    favourites.removeString (name);
    // Runs backwards so that a removal does not shift entries still to be looked at.
    for (int i = renderedPreviews.size(); --i >= 0;)
        if (renderedPreviews[i]->presetFile == file)
            renderedPreviews.remove (i);
    if (callback != nullptr)
        callback->presetListChanged (file);

    // Only this style's own picture: a same-named picture in the other folder belongs to another style.
    for (const auto& picture : thumbnailFiles)
        if (picture.getParentDirectory() == file.getParentDirectory() && picture.getFileNameWithoutExtension() == name)
            picture.deleteFile();

    // Keeps the edit mode, so that several styles can be deleted in a row.
    editModeAfterRebuild = true;
    pressPending = false;
    rebuild();
    // rebuild() was told to keep the edit mode and so did not hide the overlay; once the last
    // style is gone, that has to happen here.
    if (buttons.isEmpty())
        if (auto* shell = KitShell::get())
            shell->hideOverlay (this);
}

void PresetImageList::toggleFavourite (int index, SxImageButton& star)
{
    if (! editMode)
        return;
    const auto name = presetFiles[index].getFileNameWithoutExtension();
    const bool nowFavourite = ! favourites.contains (name);
    if (nowFavourite)
        favourites.add (name);
    else
        favourites.removeString (name);
    setIconImage (star, kitimages::get (nowFavourite ? "butn_favorite_active" : "butn_favorite"));
    // The strip is not re-sorted at once, which would move the thumbnails under the pointer; the
    // timer does it after the edit mode ends. The button reports its click before the list's
    // mouseUp() hears the same release, so ignoreNextRelease keeps that release from ending the
    // edit mode.
    needsResort = true;
    ignoreNextRelease = true;
    saveFavourites();
}

void PresetImageList::chooseThumbnail (PresetImageListButton& thumbnail)
{
    // In the edit mode one click both leaves the mode and chooses the style.
    if (editMode)
        toggleEditMode();
    if (selectionFrame != nullptr && addSelectionFrame)
    {
        selectionFrame->setTopLeftPosition (thumbnail.getPosition());
        selectionFrame->toFront (false);
        animator.fadeIn (selectionFrame, fadeMs);
    }
    if (callback != nullptr)
        callback->presetClicked (thumbnail.presetFile);
}

void PresetImageList::mouseDown (const juce::MouseEvent& e)
{
    // A new press starts clean, whatever the last one left behind. The timer is not stopped by an
    // ordinary release; clearing pressPending is what makes it come to nothing.
    swallowRelease = false;
    pressPending = true;
    if (scroller != nullptr)
        viewPositionAtPress = scroller->getViewPosition();
    startTimer (longPressTimer, longPressMs);
    juce::Component::mouseDown (e);
}

void PresetImageList::mouseDrag (const juce::MouseEvent& e)
{
    // A movement of 8 pixels still counts as a click, 9 as a drag. The drag also cancels the
    // waiting long press.
    if (e.getDistanceFromDragStart() > dragThreshold)
    {
        swallowRelease = true;
        pressPending = false;
    }
    juce::Component::mouseDrag (e);
}

void PresetImageList::mouseUp (const juce::MouseEvent& e)
{
    if (ignoreNextRelease)
    {
        stopTimer (longPressTimer);
        ignoreNextRelease = false;
        return;
    }
    if (swallowRelease)
    {
        swallowRelease = false;
        pressPending = false;
        return;
    }
    pressPending = false;
    if (! hasWorkingImage())
        return;
    // A release in the edit mode ends it, unless the view has moved since the press: then the user
    // was scrolling.
    const bool scrolled = scroller != nullptr && scroller->getViewPosition() != viewPositionAtPress;
    if (isEditing() && ! scrolled)
        toggleEditMode();
    else
        juce::Component::mouseUp (e);
}

void PresetImageList::timerCallback (int timerId)
{
    // The timers repeat by themselves, so stopping them first makes each start fire once.
    stopTimer (timerId);
    if (timerId == longPressTimer)
    {
        if (hasWorkingImage() && pressPending)
        {
            swallowRelease = true;
            pressPending = false;
            toggleEditMode();
        }
    }
    else if (timerId == resortTimer && needsResort)
    {
        needsResort = false;
        rebuild();
    }
}
