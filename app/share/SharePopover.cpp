/*
 * Fills the share panel with its rows and shows it in a call-out box laid over the main window
 * through the host's two overlay calls. show() creates the box and hands it to showOverlay;
 * close() hands it to hideOverlay before destroying it, so the host gets a live pointer. A
 * call-out that goes by itself reports through controlChanged, which tells the host's dismissed
 * function.
 */
#include "app/share/SharePopover.h"

SharePopover::SharePopover (Host h) : host (std::move (h)) {}

SharePopover::~SharePopover()
{
    // Quitting with the call-out open: it goes without telling anybody.
    if (callOut != nullptr && host.hideOverlay)
        host.hideOverlay (callOut.get());
    callOut.reset();
}

void SharePopover::fill (SxProShareController& panel, const Contents& contents)
{
    panel.beginItems();
    panel.addSectionTitle ("Save");
    panel.addItem ("Save", {}, saveImageRow);
    if (contents.projects)
        panel.addItem ("Save Project", {}, saveProjectRow);
    panel.addItem ("Save Preset", {}, savePresetRow);

    const auto& links = contents.links;
    const std::pair<const char*, const juce::String*> social[] = {
        { "Follow Us", &links.socialPage },
        { "Newsletter Signup", &links.newsletterPage },
        { "Email Support", &links.supportEmail },
    };
    bool titled = false;
    for (int i = 0; i < 3; ++i)
    {
        if (social[i].second->trim().isEmpty())
            continue;
        if (! std::exchange (titled, true))
            panel.addSectionTitle ("Social");
        // The identifier follows the entry's place in the table, not its place on the panel: with
        // only the support address set, i is 2 and the row is still 10, emailSupportRow.
        panel.addItem (social[i].first, {}, followUsRow + i);
    }

    if (! contents.sendTo.empty())
    {
        panel.addSectionTitle ("Send To...");
        // There is room for 199 - 100 + 1 = 100 rows; with 130 programs the last 30 are left out.
        const int count = juce::jmin ((int) contents.sendTo.size(), lastSendToRow - firstSendToRow + 1);
        for (int i = 0; i < count; ++i)
            panel.addItem (contents.sendTo[(size_t) i].first, contents.sendTo[(size_t) i].second, firstSendToRow + i);
    }
}

juce::String SharePopover::supportMailLink (const juce::String& address, const juce::String& appName,
                                            const juce::String& defaultName)
{
    const auto subject = "Request For Service : " + appName + "  Platform : "
                         + juce::SystemStats::getOperatingSystemName() + " " + defaultName;
    // Spaces and the like are escaped, so the mail program gets the subject whole.
    return "mailto:" + address.trim() + "?Subject=" + juce::URL::addEscapeChars (subject, true) + "&Body=%20";
}

void SharePopover::show (SxProShareController& panel, juce::Component& anchor, juce::Component& window)
{
    close();
    // The height follows the panel's content within limits: a current y of 620 gives 450, and 0
    // gives 1.
    panel.setSize (width, juce::jlimit (1, maxHeight, panel.getCurrentY()));
    const auto area = window.getLocalArea (anchor.getParentComponent(), anchor.getBounds());
    callOut = std::make_unique<SxCallOutBox> (panel, area, &window, false);
    callOut->owner = this;
    if (host.showOverlay)
        host.showOverlay (callOut.get());
}

void SharePopover::close()
{
    if (callOut == nullptr)
        return;
    if (host.hideOverlay)
        host.hideOverlay (callOut.get());
    callOut.reset(); // gives the panel back without deleting it
}

void SharePopover::controlChanged (juce::Component* control)
{
    // The null check matters once the call-out is closed: callOut.get() is null then too, and the
    // two would compare equal.
    if (control == nullptr || control != callOut.get())
        return;
    // The box tells its owner last, so it may go inside this call.
    if (host.dismissed)
        host.dismissed();
}
