/*
 * Builds a scrolling panel of titled sections and clickable rows. beginItems creates the scroller
 * and its content, titles and items are placed at currentY and push it down, and clearItems
 * detaches the whole fill and parks it in retired. Row clicks, Escape and buttons the panel
 * listens to reach the owner through callback. Recommended applications are loaded by a worker
 * that only posts an update; handleAsyncUpdate then stores the list on the message thread, and it
 * shows at the next addRecommendedApps, not in rows already built.
 */
#include "kit/share/SxProShareController.h"

#include "imaging/SxRandom.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxScroller.h"
#include "kit/lists/ListImages.h"
#include "kit/looks/SxColorComponent.h"

namespace
{
constexpr int scrollBarThickness = 10;
// Transparent white: alpha 0 in the low byte.
constexpr juce::uint32 contentColour = 0xFFFFFF00u;
const juce::Colour textColour (250, 250, 250);
constexpr float titleFontHeight = 18.0f, itemFontHeight = 14.0f;
// A later section sits this far below the rows above it.
constexpr int sectionGap = 15;
constexpr int titleRaise = 10, titleWidth = 260, titleHeight = 20, titleInset = 15;
constexpr int belowTitle = 10, belowTitleSeparator = 5;
constexpr int titleSeparatorInset = 10;
constexpr int belowRowSeparator = 5, rowSeparatorInset = 3, rowSeparatorTrim = 13;
constexpr int contentMargin = 5;
constexpr int iconInset = 2, labelGap = 3, labelTop = 7, labelWidth = 190, labelHeight = 20;
constexpr float rowOverOpacity = 0.9f;
const char* const labelName = "SxShareDialogButtonLabel";
} // namespace

/** A row: the highlight image (invisible at rest) with the icon and the name on it. */
class SxProShareController::RowButton final : public SxKitImageButton
{
public:
    explicit RowButton (const shareObject& row) : SxKitImageButton (juce::String (row.identifier)), icon ({}),
                                         label (labelName, row.name)
    {
        const auto highlight = getListImage ("ShareTableButton_Down");
        // One picture serves all three states and only its opacity differs: 0 at rest, 0.9 under
        // the mouse, 1 while pressed.
        setImages (false, true, false, highlight, 0.0f, {}, highlight, rowOverOpacity, {}, highlight, 1.0f, {}, 0.0f);

        icon.setImage (row.icon, juce::RectanglePlacement::centred);
        // Icon and label let the mouse through, otherwise they would take the hover and the clicks
        // meant for the row.
        icon.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (icon);
        // With a row height of 32 the icon is 28 by 28, from x 5 to 33, so the label starts at x
        // 36.
        icon.setBounds (5, iconInset, rowHeight - 2 * iconInset, rowHeight - 2 * iconInset);

        label.setFont (juce::Font (itemFontHeight));
        label.setColour (juce::Label::textColourId, textColour);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
        label.setBounds (icon.getRight() + labelGap, labelTop, labelWidth, labelHeight);
    }

    SxImageComponent icon;
    juce::Label label;
};

// Keeps a cleared fill alive. Members are destroyed in reverse order, so the parts go before the
// scroller whose content holds them; keep the two in this order.
struct SxProShareController::Fill
{
    std::unique_ptr<SxScroller> scroller;
    std::vector<std::unique_ptr<juce::Component>> parts;
};

SxProShareController::SxProShareController (SxProShareDialogCallback* c) : callback (c)
{
}

SxProShareController::~SxProShareController()
{
    // The worker reports to this panel: it is stopped and joined before anything goes.
    loader.reset();
    // Must follow the join: a worker still running could post a new update after this call.
    cancelPendingUpdate();
    retired.reset();
    parts.clear();
    scroller.reset();
}

juce::Component* SxProShareController::getContent() const noexcept
{
    return scroller != nullptr ? scroller->getViewedComponent() : nullptr;
}

void SxProShareController::beginItems()
{
    // A fill that was never cleared would otherwise stay attached under the new one.
    clearItems();
    // Here the old rows are really destroyed, including a fill that clearItems has only just
    // parked. A row's click must therefore not lead here before it has returned.
    retired.reset();

    filling = true;
    setOpaque (false);

    scroller = std::make_unique<SxScroller> ("SxProShareControllerScroller");
    scroller->setComponentID ("scrollerComponent");
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (scrollBarThickness);
    scroller->setHorizontal (false);
    addAndMakeVisible (scroller.get());
    SxBounds::set (*scroller, "0, 0, left + parent.width, top + parent.height");
    scroller->addMouseListener (this, true);

    auto content = std::make_unique<SxColorComponent>();
    content->setColour (contentColour);
    // The scroller needs its bounds before this, because the content takes its width. An empty
    // fill is 13 high: 8 for firstY plus the margin of 5.
    content->setSize (scroller->getWidth(), currentY + contentMargin);
    auto* viewed = content.release();
    scroller->setViewedComponent (viewed, true); // the scroller owns its content
    viewed->addMouseListener (scroller.get(), true);

    takeFocus();
}

void SxProShareController::takeFocus()
{
    // Escape reaches keyPressed only while the panel or one of its children has the keyboard
    // focus.
    setWantsKeyboardFocus (true);
    // Only a panel on screen can hold the focus; one filled before it shows takes it when it appears.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void SxProShareController::resizeContent()
{
    if (auto* content = getContent())
        content->setSize (scroller->getWidth(), currentY + contentMargin);
}

void SxProShareController::addSeparator (int x, int y, int width)
{
    auto* content = getContent();
    if (content == nullptr)
        return;
    const auto bar = getListImage ("breaker-bar_share");
    auto separator = std::make_unique<SxImageComponent> (juce::String());
    separator->setImage (bar, juce::RectanglePlacement::stretchToFit);
    separator->setInterceptsMouseClicks (false, false);
    content->addAndMakeVisible (separator.get());
    // The line gets half the picture's height but at least 1: a height of 6 gives 3, and a null
    // image, whose height is 0, still gives 1.
    separator->setBounds (x, y, width, juce::jmax (1, bar.getHeight() / 2));
    // Adding a child to the content passes no ownership; parts is what keeps it alive.
    parts.push_back (std::move (separator));
}

void SxProShareController::addSectionTitle (const juce::String& title)
{
    auto* content = getContent();
    if (content == nullptr)
        return;
    // currentY equals firstY only while nothing has been added, so the first section gets no gap
    // above it.
    if (currentY != firstY)
        currentY += sectionGap;

    auto label = std::make_unique<juce::Label> (labelName, title);
    label->setFont (juce::Font (titleFontHeight));
    label->setColour (juce::Label::textColourId, textColour);
    label->setInterceptsMouseClicks (false, false);
    content->addAndMakeVisible (label.get());
    label->setBounds (leftMargin - titleInset, currentY - titleRaise, titleWidth, titleHeight);
    parts.push_back (std::move (label));

    // In a fresh fill the title spans y -2 to 18, its separator lies at 18 and the first row
    // starts at 23.
    currentY += belowTitle;
    addSeparator (titleSeparatorInset, currentY, content->getWidth() - 2 * titleSeparatorInset);
    currentY += belowTitleSeparator;
    resizeContent();
}

void SxProShareController::addItem (const juce::String& name, const juce::Image& icon, int identifier)
{
    auto* content = getContent();
    if (content == nullptr)
        return;
    rows.push_back ({ name, icon, identifier });

    // The button copies the name and the icon, so it doesn't matter that rows may move its entries
    // when it grows.
    auto button = std::make_unique<RowButton> (rows.back());
    // Nothing of the panel is touched after the report: the owner may clear it.
    button->onClick = [this, identifier]
    {
        if (callback != nullptr)
            callback->shareItemChosen (identifier);
    };
    content->addAndMakeVisible (button.get());
    button->setBounds (leftMargin, currentY, content->getWidth() - 2 * leftMargin, rowHeight);
    parts.push_back (std::move (button));

    // For a content width of 300 the line starts at x 23 and is 267 wide, ending 10 short of the
    // right edge.
    addSeparator (leftMargin + rowSeparatorInset, currentY + rowHeight + belowRowSeparator,
                  content->getWidth() - leftMargin - rowSeparatorTrim);
    // Each row moves currentY by 45: a row at 23 ends at 55, its separator lies at 60 and the next
    // row starts at 68.
    currentY += rowHeight + rowSpacing + belowRowSeparator;
    resizeContent();
}

void SxProShareController::setRecommendedApps (std::vector<RecommendedApp> apps)
{
    recommended = std::move (apps);
}

void SxProShareController::startRecommendedAppsLoader (RecommendedAppsSettings settings)
{
    if (loader != nullptr || settings.indexUrl.isEmpty())
        return;
    // The function runs on the worker's thread, so it only posts the update and touches no list or
    // component.
    loader = std::make_unique<RecommendedAppsLoader> (std::move (settings), [this] { triggerAsyncUpdate(); });
    loader->startThread();
}

void SxProShareController::handleAsyncUpdate()
{
    if (loader == nullptr)
        return;
    // It has signalled its end: this wait is for the last steps of its run.
    loader->stopThread (-1);
    std::vector<RecommendedApp> apps;
    for (const auto& app : loader->takeApps())
        apps.push_back ({ app->productName, app->icon });
    // Dropping the loader is what lets a later load start and ends isLoadingRecommendedApps.
    loader.reset();
    // A failed load replaces the list as well, with an empty one.
    setRecommendedApps (std::move (apps));
}

void SxProShareController::addRecommendedApps()
{
    if (recommended.empty())
        return;

    picked.clear();
    if (recommended.size() <= (size_t) recommendedShown)
    {
        picked = recommended;
    }
    else
    {
        // Each pick is erased from this copy, so no entry is drawn twice and recommended stays
        // whole. With four candidates a draw of 0.6 gives index 2; with the three left, 0.6 gives
        // index 1.
        auto candidates = recommended;
        for (int i = 0; i < recommendedShown; ++i)
        {
            // Truncation keeps the index below the count, since the draw is below 1.
            const auto index = juce::jlimit<size_t> (0, candidates.size() - 1,
                                                     (size_t) (sharedRandomFloat() * (float) candidates.size()));
            picked.push_back (candidates[index]);
            candidates.erase (candidates.begin() + (std::ptrdiff_t) index);
        }
    }

    addSectionTitle ("Recommended Apps");
    // Identifiers follow the position in picked, not the application: 15051 stands for picked[1].
    // An owner must look it up before clearItems empties picked, and keep its own identifiers out
    // of 15050 to 15052.
    for (size_t i = 0; i < picked.size(); ++i)
        addItem (picked[i].productName, picked[i].icon, firstRecommendedIdentifier + (int) i);
}

void SxProShareController::clearItems()
{
    // A second call in a row does nothing, so the fill parked by the first one stays alive.
    if (scroller == nullptr)
        return;
    setOpaque (true);
    // The scroller lives on in retired, so it has to stop reporting its mouse events to the panel.
    scroller->removeMouseListener (this);
    rows.clear();
    picked.clear();

    // Taken off the panel now, deleted at the next fill: a row's click may be what cleared it.
    removeChildComponent (scroller.get());
    // beginItems has already emptied retired whenever a scroller exists, so this assignment
    // deletes no older fill.
    retired = std::make_unique<Fill>();
    retired->scroller = std::move (scroller);
    retired->parts = std::move (parts);
    parts.clear();

    // Back to firstY, which addSectionTitle relies on to recognise the first section.
    currentY = firstY;
    filling = false;
}

void SxProShareController::buttonClicked (juce::Button* button)
{
    // The rows report through their own click callbacks; a button the owner
    // has the panel listen to is its close button.
    if (callback != nullptr && button != nullptr)
        callback->shareDialogClosed();
}

bool SxProShareController::keyPressed (const juce::KeyPress& key)
{
    // False leaves other keys to the parent components; Escape counts as used even without a
    // callback.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (callback != nullptr)
        callback->shareDialogClosed();
    return true;
}

void SxProShareController::visibilityChanged()
{
    // A component with alpha 0 still counts as visible, so the alpha is tested too before the
    // focus is taken.
    if (isVisible() && getAlpha() > 0.0f)
        takeFocus();
}
