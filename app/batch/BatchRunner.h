#pragma once

#include "app/batch/BatchDocument.h"

#include <iosfwd>

/** One batch run: opens the input, renders it at full resolution, writes the
    result beside earlier ones (never over them) and reports. The report is
    one line on out ("wrote <path> (W×H, N dpi)") when the file was written,
    else one line on err with the reason; the returned status is the
    process's exit status.

    Messages the opening and saving code shows while the run lasts go to err
    (folded into the failure's one line when the run fails); their questions
    are answered Cancel, as nobody is there to answer. */
class BatchRunner
{
public:
    enum Status
    {
        written = 0,
        failed = 1, // the input would not open, or the output could not be made
        usage = 2   // the command line cannot run (refused before the run)
    };

    BatchRunner (BatchDocument& document, std::ostream& out, std::ostream& err);

    Status run (const juce::File& input, const juce::File& output);

private:
    Status fail (const juce::String& what, const juce::String& reason);
    Status failToWrite (const juce::File& output, const juce::String& reason);

    BatchDocument& document;
    std::ostream& out;
    std::ostream& err;
    juce::StringArray messages;

    JUCE_DECLARE_NON_COPYABLE (BatchRunner)
};
