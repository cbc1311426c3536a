#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/SxComponent.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/layout/SxScroller.h"
#include "kit/lists/ImageListGrid.h"
#include "kit/lists/SlidingPanelController.h"
#include "kit/lists/SlidingPanelParts.h"

class GenericImageList;
class SxCheckbox;
class SxKitImageButton;
class SxPanelComponent;

/** Told of the user's choice in an image list. */
class GenericImageListCallback
{
public:
    virtual ~GenericImageListCallback() = default;
    virtual void imageListItemChosen (GenericImageList* list, int index) {}
};

/** The sliding panel of a list that owns its panel: a command message dismisses the list. */
class ImageListModalContainer : public SlidingPanelContainer
{
public:
    ImageListModalContainer (const juce::String& name, GenericImageList* list);

    GenericImageList* const list;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListModalContainer)
};

/** A component that deletes its children when it goes. */
class SxDeleteChildrenComponent : public juce::Component
{
public:
    explicit SxDeleteChildrenComponent (const juce::String& name) : juce::Component (name) {}
    ~SxDeleteChildrenComponent() override { deleteAllChildren(); }
};

/** A white frame with a turquoise frame one pixel inside it. */
class WhiteTurquoiseBorderComponent : public SxComponent
{
public:
    explicit WhiteTurquoiseBorderComponent (const juce::String& name) : SxComponent (name) {}
    void paint (juce::Graphics& g) override;
};

/** The kit's compact image chooser. Closed, it is a framed thumbnail of the
    chosen item; a click opens a grid of every item in a panel that slides in
    from the main window's right edge (or in a call-out, or full-window, or in
    the list itself). Items come from a content-container group, their pictures
    through the shared keyed image cache, or from pictures embedded in the program.

    The owner is told through callback only of a real choice, once and never
    from inside the click: at once when the panel stays open, or 350 ms after
    the click when auto-close slides it away. Opening, closing, cancelling and
    Escape report nothing.
*/
class GenericImageList : public SxComponent,
                         public juce::Button::Listener,
                         public SxControlChangedCallback,
                         public juce::KeyListener,
                         private SlidingPanelOwner
{
public:
    GenericImageList (bool fullSize, bool useCallOut, const juce::String& callOutPanelBounds, bool cancelGoesToHandler);
    ~GenericImageList() override;

    // Settings the owner writes before the first build.
    bool showSelectionMarker = true;
    bool showNumbers = true;
    bool framedItems = false;
    bool ownsPanel = false;
    const bool fullSize;
    const bool useCallOut;
    bool cancelGoesToHandler;
    bool showItemShadows = true;
    bool buildItemsOnOpen = false;
    juce::String callOutPanelBounds;
    juce::String title { "null" };
    int itemSize = 100;
    int columns = 0;
    int rows = 0;
    int itemCount = 0;
    /** Pictures embedded in the program, one entry an item (used while contentGroup is empty). */
    juce::Array<const void*> embeddedData;
    juce::Array<int> embeddedSizes;
    GenericImageListCallback* callback = nullptr;
    juce::Button::Listener* cancelHandler = nullptr;

    virtual bool isOpen() const { return panelControl.isOpen(); }
    /** Acts as a click on the closed thumbnail. */
    virtual void toggle();
    virtual void refresh();
    virtual void reset();
    virtual void setContentGroup (const juce::String& group);
    /** Items from pictures embedded in the program: a name, encoded bytes and their
        byte count for each item; the shortest of the three lists sets the count. */
    virtual void setEmbeddedItems (const juce::StringArray& names, const juce::Array<const void*>& data,
                                   const juce::Array<int>& sizes);
    virtual void setColumns (int n);
    /** Selects the last item named like the file part of path (after the last '/' or '\',
        before the last dot), or item 0 when none is. */
    virtual void selectByFileName (const juce::String& path);
    virtual void setSelectedIndex (int index);
    virtual void dismiss();
    virtual void close();
    virtual void buildList (bool framesOnly);
    virtual void clearList();

    int getSelectedIndex() const noexcept { return selectedIndex; }
    const juce::StringArray& getItemNames() const noexcept { return itemNames; }
    /** Names for items the owner supplies itself (embedded pictures), in item order. */
    void setItemNames (const juce::StringArray& names) { itemNames = names; }
    const juce::String& getContentGroup() const noexcept { return contentGroup; }
    const ImageListGrid& getGrid() const noexcept { return grid; }
    const juce::Array<SxKitImageButton*>& getItemButtons() const noexcept { return itemButtons; }
    SxKitImageButton* getClosedButton() const noexcept { return closedButton; }
    juce::Component* getPanel() const noexcept { return panel.get(); }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getSelectionMarker() const noexcept { return selectionMarker; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }
    SxCheckbox* getAutoCloseCheckbox() const noexcept { return autoCloseCheckbox; }
    SxCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    juce::Point<int> getSavedViewPosition() const noexcept { return savedViewPosition; }
    bool isSliding() const { return panelControl.isSliding (panel.get()); }

    /** The picture of item index (null when there is none). */
    juce::Image getItemImage (int index) const;
    /** The closed thumbnail's picture for the current selection. */
    juce::Image getClosedImage() const;

    void paint (juce::Graphics&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void controlChanged (juce::Component* control) override;

    static constexpr int slideMs = SlidingPanelController::slideMs, reportDelayMs = SlidingPanelController::reportDelayMs;
    static constexpr int panelWidth = 256, panelTop = 33, panelExtra = 50;
    static constexpr const char* autoCloseSetting = slidingpanel::autoCloseSetting;

protected:
    /** The panel's open, slide and report cycle. */
    SlidingPanelController& panelController() noexcept { return panelControl; }
    /** The owner's report of the current index: once the panel has slid away, or as soon as messages run. */
    void reportAfterSlide() { panelControl.reportAfterSlide(); }
    void reportSoon() { panelControl.reportSoon(); }

    /** Whether the scroller or the items exist (a rebuild only re-marks the selection). */
    bool isBuilt() const noexcept { return scroller != nullptr || ! itemButtons.isEmpty(); }
    /** Makes the scroller that shows the grid; the caller gives it a parent, which owns it. */
    SxScroller& makeScroller();
    /** Makes the grid's content of the given size; the scroller views and owns it. */
    juce::Component& makeInsideComponent (int width, int height);
    juce::Component* getInsideComponent() const noexcept { return insideComponent; }
    /** Makes a fresh, parentless panel for the list (replacing any earlier one). */
    juce::Component& makePanel();
    /** The framed panel a call-out shows (null unless the list opens in a call-out). */
    SxPanelComponent* getCallOutPanel() const noexcept { return callOutPanel.get(); }
    /** The closed thumbnail, listened to, showing the current selection; the caller places it. */
    SxKitImageButton& addClosedButton();
    /** An item's button in the grid's content, listened to, at bounds. */
    SxKitImageButton& addItemButton (int index, const juce::Image& image, float overOpacity, float downOpacity,
                                     juce::Rectangle<int> bounds);
    /** The selection frame around the first item's cell (shown when showSelectionMarker). */
    void addSelectionMarker (juce::Point<int> cell);
    void removeAutoCloseCheckbox();

    void open_();
    void chooseItem (juce::Button* button);
    bool autoCloseWanted() const;
    void setClosedImage (const juce::Image& image);
    void moveSelectionMarkerTo (juce::Component* button);
    juce::Rectangle<int> closedPanelBounds() const;

    // The frame pieces every list panel is made of, for variants that lay out a panel of their own.
    static juce::Component* addFrameImage (juce::Component& parent, const juce::String& name,
                                           const juce::String& imageName, const juce::String& bounds);
    static juce::Component* addFrameFill (juce::Component& parent, const juce::String& name, juce::Colour colour,
                                          const juce::String& bounds);
    static juce::Label* addFrameCaption (juce::Component& parent, const juce::String& name, const juce::String& text,
                                         float fontHeight);

private:
    friend class ImageListModalContainer;

    void slideInEnded() override;
    void slideOutEnded() override;
    void reportChoice() override;
    void escapePressed() override;
    void panelDismissed() override { dismiss(); }

    void buildPanelFrame();
    void buildEmbeddedFrame();
    void buildBottomControls();
    void buildItems();

    juce::StringArray itemNames;
    juce::String contentGroup;
    int selectedIndex = 0;
    bool singleRow = false;
    ImageListGrid grid;

    SxScroller* scroller = nullptr;               // child of the list, the panel or the call-out panel
    juce::Component* insideComponent = nullptr;   // viewed and owned by the scroller
    juce::Array<SxKitImageButton*> itemButtons;   // children of insideComponent
    std::unique_ptr<juce::Component> panel;
    std::unique_ptr<SxPanelComponent> callOutPanel;
    std::unique_ptr<SxCallOutBox> callOutBox;
    SxKitImageButton* cancelButton = nullptr;     // child of the panel or the list
    juce::Component* selectionMarker = nullptr;   // child of insideComponent
    SxKitImageButton* closedButton = nullptr;     // child of the list
    bool closedButtonOpens = true;                // its click opens the panel (else closes it); its name says the same
    SxCheckbox* autoCloseCheckbox = nullptr;      // child of the panel
    juce::Point<int> savedViewPosition;
    SlidingPanelController panelControl { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericImageList)
};
