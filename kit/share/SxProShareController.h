#pragma once

#include "kit/SxComponent.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/share/RecommendedAppsLoader.h"

#include <memory>
#include <vector>

class SxScroller;
class SxColorComponent;

/** One row of the share panel. */
struct shareObject
{
    juce::String name { "Blank" };
    juce::Image icon;
    int identifier = 0;
};

/** Told which row of the share panel was chosen, or that the panel closes. */
class SxProShareDialogCallback
{
public:
    virtual ~SxProShareDialogCallback() = default;
    virtual void shareItemChosen (int identifier) = 0;
    virtual void shareDialogClosed() = 0;
};

/** The share panel: a scrolling list of titled sections whose rows (an icon
    and a label) report their numeric identifier when clicked.

    A fill starts with beginItems, adds titles and items (each grows the
    content downwards) and ends with clearItems. Escape and a click on a
    button the owner has the panel listen to (its close button, "closeImage")
    report a close. The panel draws nothing itself. */
class SxProShareController : public SxComponent,
                             public juce::Button::Listener,
                             private juce::AsyncUpdater
{
public:
    /** An application recommended by the maker: a name and an icon. */
    struct RecommendedApp
    {
        juce::String productName;
        juce::Image icon;
    };

    /** The callback (not owned) outlives the panel. */
    explicit SxProShareController (SxProShareDialogCallback* callback);
    ~SxProShareController() override;

    virtual void addSectionTitle (const juce::String& title);
    virtual void addItem (const juce::String& name, const juce::Image& icon, int identifier);
    virtual void clearItems();
    virtual void beginItems();
    /** With one to three recommended applications all are listed; with four or
        more, three distinct ones drawn with the shared random generator. */
    virtual void addRecommendedApps();

    /** The applications addRecommendedApps draws from. */
    void setRecommendedApps (std::vector<RecommendedApp> apps);
    const std::vector<RecommendedApp>& getRecommendedApps() const noexcept { return recommended; }
    /** Those of the last addRecommendedApps, in the order listed. */
    const std::vector<RecommendedApp>& getPickedApps() const noexcept { return picked; }

    /** Loads the recommended applications on a worker that the panel owns;
        the result replaces the list on the message thread. Nothing when the
        index address is empty or a load runs already. The panel's destructor
        cancels the load and joins its worker. */
    void startRecommendedAppsLoader (RecommendedAppsSettings settings);
    bool isLoadingRecommendedApps() const noexcept { return loader != nullptr; }

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    // What a fill has built, for the owner's sizing and for tests.
    int getCurrentY() const noexcept { return currentY; }
    bool isFilling() const noexcept { return filling; }
    SxScroller* getScroller() const noexcept { return scroller.get(); }
    juce::Component* getContent() const noexcept;
    const std::vector<shareObject>& getRows() const noexcept { return rows; }

    static constexpr int rowHeight = 32, rowSpacing = 8, leftMargin = 20, firstY = 8;
    static constexpr int firstRecommendedIdentifier = 15050;
    static constexpr int recommendedShown = 3;

private:
    class RowButton;
    /** The loader has finished: its list is taken and its thread joined. */
    void handleAsyncUpdate() override;
    struct Fill;
    void resizeContent();
    void takeFocus();
    void addSeparator (int x, int y, int width);

    SxProShareDialogCallback* callback;
    std::vector<shareObject> rows;
    std::vector<RecommendedApp> recommended, picked;
    std::unique_ptr<SxScroller> scroller;
    // The content's children of the current fill, released before the scroller and its content.
    std::vector<std::unique_ptr<juce::Component>> parts;
    // A cleared fill lives on until the next one: clearItems may run inside a row's own click.
    std::unique_ptr<Fill> retired;
    std::unique_ptr<RecommendedAppsLoader> loader;
    int currentY = firstY;
    bool filling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxProShareController)
};
