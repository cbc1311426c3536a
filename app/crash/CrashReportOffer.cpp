/*
 * Compares the dump files present with a stored list of names, asks about the unknown ones and
 * hands the first to an upload thread. offerCrashReport runs the whole sequence: address check,
 * comparison, record update, question, upload. parseRecord and formatRecord convert the list from
 * and to one string. The object owns the upload thread, so it has to live as long as the transfer
 * should run.
 */
#include "app/crash/CrashReportOffer.h"

#include "app/ProductConfig.h"
#include "core/SettingsStore.h"
#include "core/net/HttpClient.h"
#include "platform/CrashDumps.h"
#include "platform/MessageBox.h"
#include "platform/SystemDescription.h"

#include <iostream>

namespace
{
constexpr juce::juce_wchar recordSeparator = '/';
} // namespace

CrashReportOffer::Settings CrashReportOffer::productSettings (const juce::String& appName, SxEmailCrashesThread::Sender send)
{
    Settings s;
    s.dumpFolder = platform::CrashDumps::folder();
    s.record = platform::CrashDumps::commonFolder().getChildFile ("Crashes.plist");
    // uploadPage starts with a slash, so trailing ones are trimmed from the base to leave exactly
    // one between them. An empty base leaves uploadUrl empty, which turns the offer off.
    const juce::String base (productconfig::crashReportBaseUrl);
    if (base.isNotEmpty())
        s.uploadUrl = base.trimCharactersAtEnd ("/") + uploadPage;
    s.appName = appName;
    s.send = std::move (send);
    return s;
}

CrashReportOffer::CrashReportOffer (Settings s) : settings (std::move (s)) {}

CrashReportOffer::~CrashReportOffer() = default;

juce::StringArray CrashReportOffer::parseRecord (const juce::String& text)
{
    juce::StringArray names;
    juce::String current;
    for (auto c : text)
    {
        // For "a.txt/b.txt/c" the result is a.txt and b.txt: a name is added only when its
        // separator arrives, and empty or repeated names are skipped.
        if (c == recordSeparator)
        {
            if (current.isNotEmpty())
                names.addIfNotAlreadyThere (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    // A last name without its separator was cut off: it is not taken as a whole name.
    return names;
}

juce::String CrashReportOffer::formatRecord (const juce::StringArray& names)
{
    juce::String text;
    // A name containing the separator would come back from parseRecord as two names, so it is left
    // out.
    for (const auto& name : names)
        if (name.isNotEmpty() && ! name.containsChar (recordSeparator))
            text << name << juce::String::charToString (recordSeparator);
    return text;
}

juce::String CrashReportOffer::questionText (const std::vector<juce::File>& newDumps) const
{
    juce::String text ("We detected that a Vantoro App crashed the last time it ran. "
                       "Would you like to send the crash report?\n\n");
    text << (newDumps.size() == 1 ? "New crash report:\n" : "New crash reports:\n");
    for (const auto& dump : newDumps)
        text << "    " << dump.getFileName() << "\n";

    const juce::URL address (settings.uploadUrl);
    text << "\nOK sends the report " << (newDumps.empty() ? juce::String() : newDumps.front().getFileName())
         << " to " << address.getDomain() << ": the signal and address of the fault, the call stack,"
            " and the list of the program's loaded files (their paths can contain your user name),"
            " together with the application's name and this computer's processor, memory and operating system."
            " Cancel sends nothing. The reports stay in " << settings.dumpFolder.getFullPathName() << ".";
    return text;
}

CrashReportOffer::Outcome CrashReportOffer::offerCrashReport()
{
    // One object starts at most one upload: upload is never reset, so a later call stops here even
    // after the transfer has ended.
    if (settings.uploadUrl.isEmpty() || upload != nullptr)
        return Outcome::off;
    // Reports hold addresses and paths: they go over https only (plain http
    // to this machine alone, for tests).
    std::string why;
    if (! net::isAllowedWebAddress (settings.uploadUrl.toStdString(), &why))
    {
        std::cerr << "Crash reports are not offered: " << why << std::endl;
        return Outcome::off;
    }

    SettingsStore::Options options;
    options.millisecondsBeforeSaving = -1;
    SettingsStore record (settings.record, options);
    const auto seen = parseRecord (record.getValue (recordKey));

    juce::StringArray present;
    std::vector<juce::File> newDumps;
    for (const auto& dump : platform::CrashDumps::listDumps (settings.dumpFolder))
    {
        const auto name = dump.getFileName();
        present.add (name);
        if (! seen.contains (name))
            newDumps.push_back (dump);
    }

    // The reports still there, old and new: a removed report's name never
    // comes back (each holds its run's pid and start time).
    const auto stored = formatRecord (present);
    // Saved before the question, so closing the program while it is open does not bring the same
    // reports up again. A failed save is only logged and the question still follows. Comparing
    // first avoids rewriting an unchanged list.
    if (stored != record.getValue (recordKey))
    {
        record.setValue (recordKey, stored);
        if (! record.save())
            std::cerr << "The crash report record " << settings.record.getFullPathName() << " could not be written." << std::endl;
    }

    if (newDumps.empty())
        return Outcome::nothingNew;

    if (! platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Send Crash Report?",
                                                   questionText (newDumps)))
        return Outcome::declined;

    // newDumps is not empty here. With three new reports, all three names have gone into the
    // record by now, but only the first report is sent.
    SxEmailCrashesThread::Upload what { newDumps.front(), settings.uploadUrl, settings.appName,
                                        platform::SystemDescription::describe() };
    upload = std::make_unique<SxEmailCrashesThread> (std::move (what), settings.send);
    upload->startThread();
    return Outcome::sending;
}
