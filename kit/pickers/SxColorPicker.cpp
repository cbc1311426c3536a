/*
 * Shows a colour chip and runs the selector that edits it, either directly in a call-out box or on
 * a dialog panel. A click leads to one of the two open methods; selector changes come back through
 * changeListenerCallback(), which updates the chip, the bound word and the callback in that order.
 * The selector outlives the boxes and panels, so it is taken out of a panel before that panel is
 * deleted. Call-outs run a nested modal loop in which the picker itself may be deleted, so code
 * after the loop must check before touching members.
 */
#include "kit/pickers/SxColorPicker.h"

#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/pickers/SxColorSelector.h"
#include "kit/pickers/SxColorWord.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/looks/SxSliderLookAndFeel.h"

namespace
{
constexpr int selectorSections = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                               | juce::ColourSelector::showColourspace;
constexpr int selectorEdgeGap = 4, selectorColourSpaceGap = 7;
constexpr int callOutSelectorSize = 300;

constexpr juce::uint8 inactiveGrey = 105;
constexpr float pressedShade = 0.2f, highlightOpacity = 0.35f;

// Full-window mode: a main component wider than this shows the panel in a call-out of the fixed size.
constexpr int callOutPanelWidth = 320, callOutPanelHeight = 405;
constexpr int selectorMargin = 15;
constexpr float doneTextHeight = 12.0f;
constexpr juce::uint8 doneTextGrey = 250;
constexpr int doneLabelWidth = 190, doneLabelHeight = 23;
constexpr float doneOpacityNormal = 0.9f;

void deleteComponent (juce::Component* c)
{
    delete c;
}
} // namespace

SxColorPicker::SxColorPicker (const juce::String& name, juce::Colour c, juce::Colour frame, bool isFullWindow)
    : juce::Button (name), fullWindow (isFullWindow), colour (c), frameColour (frame)
{
    selector = std::make_unique<SxColorSelector> (selectorSections, selectorEdgeGap, selectorColourSpaceGap);
    selector->setLookAndFeel (getSliderLookAndFeel());
    // The picker listens to its own clicks, so buttonClicked() handles both the chip and the Done
    // button.
    addListener (this);
    repaint();
}

SxColorPicker::~SxColorPicker()
{
    removeListener (this);
    selector->removeChangeListener (this);

    // A box or panel still open is closed without reports; the panels come back.
    if (auto* box = openBox.getComponent())
    {
        // With the owner cleared, closing the box cannot call controlChanged() on a picker that is
        // being destroyed. A box that is still modal is hidden through the shell before it is
        // deleted.
        box->owner = nullptr;
        if (auto* shell = KitShell::get(); shell != nullptr && box->isCurrentlyModal (false))
            shell->hideOverlay (box);
        deleteComponent (box);
    }

    if (auto* panel = dialogPanel.getComponent())
    {
        panel->removeKeyListener (this);
        // The selector belongs to the picker, so it must leave the panel first. The label likewise
        // goes while its parent button still exists.
        panel->removeChildComponent (selector.get());
        doneLabel.reset();
        deleteComponent (panel);
    }

    selector->setLookAndFeel (nullptr);
}

bool SxColorPicker::isOpen() const { return openBox != nullptr || dialogPanel != nullptr; }
SxCallOutBox* SxColorPicker::getCallOutBox() const { return openBox.getComponent(); }
SxDialogPanelComponent* SxColorPicker::getDialogPanel() const { return dialogPanel.getComponent(); }

// With alpha disabled the low byte is 255, whatever alpha the chip's colour carries.
juce::uint32 SxColorPicker::reportedWord (juce::Colour c) const
{
    return sxWordFromColour (alphaEnabled ? c : c.withAlpha ((juce::uint8) 255));
}

void SxColorPicker::report (juce::Colour c)
{
    if (callback != nullptr)
        callback->colourChosen (this, reportedWord (c));
}

// An inactive picker ignores the new word. The selector is set without a notification, so this
// neither writes the bound word nor reports to the callback.
void SxColorPicker::setColour (juce::uint32 word)
{
    if (! active)
        return;

    const auto c = colourFromPackedWord (word);
    selector->setCurrentColour (c, juce::dontSendNotification);
    colour = c;
    repaint();
}

// Reads the selector, not the chip's field. The two can differ in alpha, because a selector
// without an alpha section gives 255.
juce::uint32 SxColorPicker::getColour() const
{
    return sxWordFromColour (selector->getCurrentColour());
}

// While inactive, the picker ignores setColour(), selector changes and clicks on the chip; a chip
// that is not showing the transparent pattern is painted grey.
void SxColorPicker::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

void SxColorPicker::setAlphaEnabled (bool enabled)
{
    alphaEnabled = enabled;
    // Only the alpha bit changes and the other sections are kept. If the selector already has the
    // wanted sections, it is not replaced.
    const int wanted = enabled ? (selector->getSections() | juce::ColourSelector::showAlphaChannel)
                               : (selector->getSections() & ~juce::ColourSelector::showAlphaChannel);

    if (wanted != selector->getSections())
    {
        // JUCE fixes a selector's sections when it is made: an open selector is replaced where it stands.
        auto replacement = selector->withSections (wanted);
        // The chip's colour is used because it may hold an alpha that the old selector hid. If
        // setColour() brought alpha 128 while alpha was off, the old selector gives 255 but the
        // new one starts with 128.
        replacement->setCurrentColour (colour, juce::dontSendNotification);
        auto* parent = selector->getParentComponent();
        const auto expression = SxBounds::get (*selector);
        selector->removeChangeListener (this);
        replacement->addChangeListener (this);

        if (parent != nullptr)
        {
            // Inserting at the old index keeps the selector's place in the drawing order, and its
            // layout expression is carried over so that it still follows the parent's size.
            const int index = parent->getIndexOfChildComponent (selector.get());
            parent->removeChildComponent (selector.get());
            parent->addAndMakeVisible (replacement.get(), index);
            if (expression.isNotEmpty())
                SxBounds::set (*replacement, expression);
        }

        // The old selector is deleted here, so a reference taken earlier from getSelector() is no
        // longer valid.
        selector = std::move (replacement);
    }

    if (auto* alphaSlider = selector->getChannelSlider (3))
        alphaSlider->setVisible (enabled);
}

// The bound word passes through setColour(), so an inactive picker does not take it over.
void SxColorPicker::update()
{
    if (boundColour != nullptr)
        setColour (*boundColour);
}

void SxColorPicker::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    const auto base = alphaEnabled ? colour : colour.withAlpha ((juce::uint8) 255);

    // A fully transparent colour would leave nothing to see, so a checker pattern stands for it,
    // even on an inactive picker.
    if (alphaEnabled && colour.getAlpha() == 0)
    {
        // 2 x 2 squares laid from (-1, -1), white first, so the top row and left column are one pixel wide.
        constexpr int square = 2;
        for (int y = -1; y < h; y += square)
            for (int x = -1; x < w; x += square)
            {
                const bool white = (((x + 1) / square) + ((y + 1) / square)) % 2 == 0;
                g.setColour (white ? juce::Colours::white : juce::Colours::black);
                g.fillRect (x, y, square, square);
            }
    }
    else
    {
        g.fillAll (active ? base : juce::Colour (inactiveGrey, inactiveGrey, inactiveGrey));
    }

    if (isButtonDown)
        g.fillAll (juce::Colour::greyLevel (pressedShade).withAlpha (highlightOpacity));
    else if (isMouseOver)
        g.fillAll (juce::Colours::white.withAlpha (highlightOpacity));

    // The inner black ring is left out for a black frame, which would otherwise look two pixels
    // thick.
    if (frameColour != juce::Colours::black)
    {
        g.setColour (juce::Colours::black);
        g.drawRect (1, 1, w - 2, h - 2, 1);
    }

    g.setColour (frameColour);
    g.drawRect (0, 0, w, h, 1);
}

// The chip and the bound word are both up to date before the callback runs, so a callback that
// reads either one sees the new colour.
void SxColorPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! active)
        return;

    colour = selector->getCurrentColour();
    repaint();

    if (boundColour != nullptr)
        *boundColour = sxWordFromColour (colour);

    if (notifyWhileChanging)
        report (colour);
}

// The chip's bounds are relative to its parent, so the conversion starts from the parent. Without
// a parent they are taken as screen coordinates.
juce::Rectangle<int> SxColorPicker::areaInMainWindow() const
{
    auto& window = KitShell::get()->getMainWindow();
    return window.getLocalArea (getParentComponent(), getBounds());
}

void SxColorPicker::buttonClicked (juce::Button* button)
{
    // Done is tested first, because the next test turns clicks away while the panel is open.
    if (button == doneButton && doneButton != nullptr)
    {
        closeFullWindow (true);
        return;
    }

    // The shell is checked here, and the methods that open a box or panel use it without a further
    // test.
    if (button != this || dialogPanel != nullptr || ! active || KitShell::get() == nullptr)
        return;

    if (fullWindow)
        openFullWindow();
    else
        openInCallOut();
}

// Blocks until the box is no longer modal, and skips the loop if the box has already gone or is
// not modal. The picker may not exist on return, so a caller has to hold its own SafePointer or
// leave at once.
void SxColorPicker::runBoxModally (SxCallOutBox& box)
{
    juce::Component::SafePointer<SxColorPicker> alive (this);
    juce::Component::SafePointer<SxCallOutBox> boxAlive (&box);
    KitShell::get()->showOverlay (&box, false);

    // The nested loop: timers, repaints and the selector's change messages go on meanwhile.
    if (boxAlive != nullptr && box.isCurrentlyModal (false))
        box.runModalLoop();

    juce::ignoreUnused (alive);
}

// No owner is set on this box, so controlChanged() plays no part; the closing report is made
// below, once the modal loop has returned.
void SxColorPicker::openInCallOut()
{
    selector->setBounds (0, 0, callOutSelectorSize, callOutSelectorSize);
    // Adding a listener that is already there has no effect, so repeated openings do not multiply
    // the callbacks.
    selector->addChangeListener (this);

    // The box of an earlier opening has closed; it goes now.
    closeBox();
    auto& window = KitShell::get()->getMainWindow();
    auto* box = new SxCallOutBox (*selector, areaInMainWindow(), &window, false);
    openBox = box;

    juce::Component::SafePointer<SxColorPicker> alive (this);
    runBoxModally (*box);

    // The picker may have been deleted while the loop ran: touch nothing then.
    if (alive == nullptr)
        return;

    if (notifyOnClose)
        report (colour);
}

// The owner is cleared before the delete so that the box cannot call back, and openBox is cleared
// so that isOpen() no longer counts it.
void SxColorPicker::closeBox()
{
    if (auto* box = openBox.getComponent())
    {
        box->owner = nullptr;
        openBox = nullptr;
        deleteComponent (box);
    }
}

void SxColorPicker::openFullWindow()
{
    auto& shell = *KitShell::get();
    auto& main = shell.getMainComponent();

    selector->setBounds (selectorMargin, selectorMargin, main.getWidth() - 2 * selectorMargin,
                         main.getHeight() - 2 * selectorMargin);
    selector->addChangeListener (this);

    int width = main.getWidth(), height = main.getHeight();
    // A main component exactly 320 wide still gets the panel over its full size; from 321 up it
    // gets the 320 x 405 panel in a call-out.
    inCallOut = width > callOutPanelWidth;
    if (inCallOut)
    {
        width = callOutPanelWidth;
        height = callOutPanelHeight;
    }

    auto* panel = new SxDialogPanelComponent();
    dialogPanel = panel;
    if (! inCallOut)
        main.addAndMakeVisible (panel);
    panel->setBounds (0, 0, width, height);
    panel->setTitle ("Select Color");
    panel->buildPanel();
    panel->addAndMakeVisible (selector.get());
    // In the 320 x 405 panel the selector becomes 290 x 320 at (15, 45). The other expression ends
    // it 95 above the panel's bottom, which leaves room for the Done button.
    SxBounds::set (*selector, inCallOut ? "15, 45, left + parent.width - 30, top + parent.height - 85"
                                        : "15, 45, left + parent.width - 30, top + parent.height - 140");

    const auto doneImage = kitimages::get ("butn_blu-dialog-r");
    // The button is half the image's pixel size, and the image is scaled to fit it.
    const int w = doneImage.getWidth() / 2, h = doneImage.getHeight() / 2;
    doneButton = new SxKitImageButton ("sxAlertDoneButton");
    panel->addAndMakeVisible (doneButton);
    doneButton->setSize (w, h);
    doneButton->setImages (false, true, true,
                           doneImage, doneOpacityNormal, juce::Colours::transparentBlack,
                           doneImage, 1.0f, juce::Colours::transparentBlack,
                           kitimages::get ("butn_blu-dialog-r-down"), 1.0f, juce::Colours::transparentBlack);
    // The button is centred across the panel, with its lower edge 36 above the panel's bottom. Its
    // width and height are written into the expression as numbers.
    SxBounds::set (*doneButton, "(parent.width / 2) - (width / 2), parent.height - " + juce::String (h) + " - 36, left + "
                                    + juce::String (w) + ", top + " + juce::String (h));
    doneButton->addListener (this);

    doneLabel = std::make_unique<juce::Label> ("doneLabel", "Done");
    doneLabel->setFont (juce::Font (doneTextHeight));
    doneLabel->setColour (juce::Label::textColourId, juce::Colour (doneTextGrey, doneTextGrey, doneTextGrey));
    doneLabel->setJustificationType (juce::Justification::centred);
    // Without this the label would take the clicks meant for the button beneath it.
    doneLabel->setInterceptsMouseClicks (false, false);
    doneButton->addAndMakeVisible (doneLabel.get());
    doneLabel->setSize (doneLabelWidth, doneLabelHeight);
    // Centred on the button at half its width and 47 % of its height.
    constexpr float labelCentreY = 0.47f;
    doneLabel->setCentrePosition (juce::roundToInt (w * 0.5f), juce::roundToInt ((float) h * labelCentreY));

    if (inCallOut)
    {
        doneLabel->setVisible (false);
        doneButton->setVisible (false);
        auto* box = new SxCallOutBox (*panel, areaInMainWindow(), &main, false);
        // The owner must be set before the loop starts, because the box closes inside it. That
        // leads through controlChanged() to closeFullWindow(false), which stands in for the hidden
        // Done button.
        box->owner = this;
        openBox = box;
        runBoxModally (*box);
        // By now the panel, or even the picker, may be deleted, so nothing more is touched.
        return;
    }

    // Escape reaches keyPressed() through the panel, which therefore needs the keyboard focus.
    panel->addKeyListener (this);
    panel->setWantsKeyboardFocus (true);
    panel->grabKeyboardFocus();
}

// Escape does the same as Done, including the report. Other keys are passed on.
bool SxColorPicker::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::escapeKey || doneButton == nullptr)
        return false;

    closeFullWindow (true);
    return true;
}

// Closes from the outside in: the box that shows the panel, then the panel, once the selector has
// been taken out. The report comes last, when isOpen() is already false. Without a panel nothing
// happens, so a second call does not report again.
void SxColorPicker::closeFullWindow (bool reportAlways)
{
    auto* panel = dialogPanel.getComponent();
    if (panel == nullptr)
        return;

    if (auto* box = openBox.getComponent(); box != nullptr && inCallOut && box->isCurrentlyModal (false))
        KitShell::get()->hideOverlay (box);

    closeBox();
    panel->removeKeyListener (this);
    panel->removeChildComponent (selector.get());
    dialogPanel = nullptr;
    doneButton = nullptr;
    doneLabel.reset();
    deleteComponent (panel);

    if (reportAlways || notifyOnClose)
        report (selector->getCurrentColour());
}

// The null test matters because a null control would otherwise equal an empty openBox.
void SxColorPicker::controlChanged (juce::Component* control)
{
    // Only the full-window call-out tells the picker that it closed.
    if (control == nullptr || control != openBox.getComponent())
        return;

    closeFullWindow (false);
}
