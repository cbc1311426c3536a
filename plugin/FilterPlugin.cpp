/*
 * Runs one filter pass by handing the host's image to a separate application through files and
 * copying its reply back. PluginMain receives each selector: Start takes the run lock, writes the
 * image and then the flag, and waits for the application; Continue reads the reply into the host's
 * output buffer; Finish cleans up and records the settings. The process-wide PluginState carries
 * the lock, the request and the reply from one call to the next, while a small Globals block lives
 * in a host handle. Failures along the way end the run and leave the host an empty request with a
 * result code.
 */
#include "plugin/PluginState.h"

#include "platform/FileReplace.h"
#include "platform/SpecialFolders.h"
#include "platform/StrictUtf8.h"

#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvellaplugin
{
PluginState& state()
{
    static PluginState instance;
    return instance;
}

namespace
{
using hostapi::FilterRecord;
using platform::HandOverCodec;

// Asks the loader which file contains the address of state(), which gives this library's own path
// and not that of the host program. An empty File means the loader could not tell.
juce::File pluginFolder()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&state), &info) == 0 || info.dli_fname == nullptr)
        return {};
    // The install path is the host's folder layout: any bytes, not only UTF-8.
    return juce::File (platform::stringFromUtf8OrLatin1 (info.dli_fname)).getParentDirectory();
}

// The application lives in "Vantoro Software" below the program-files folder:
// the one the environment names, else the install prefix when it holds the
// application, else the folder that holds this library.
juce::File applicationExecutable()
{
    const auto inFolder = [] (const juce::File& programFiles) {
        return platform::SpecialFolders::child (programFiles, "\\Vantoro Software\\").getChildFile ("Corvella Pro");
    };
    const auto configured = inFolder (platform::SpecialFolders::programFiles());
    const char* override = std::getenv ("CORVELLA_PROGRAM_FILES");
    // An absolute override is decisive even when no executable is found there, so the fallback to
    // the library's folder applies only without one.
    if ((override != nullptr && juce::File::isAbsolutePath (override)) || configured.existsAsFile())
        return configured;
    return inFolder (pluginFolder());
}

// Empty rectangles tell the host that nothing more is requested. The code goes through state(), so
// s.result must already point at the current call's result.
void clearRequest (FilterRecord& record, std::int16_t code)
{
    record.inRect = record.outRect = record.maskRect = {};
    state().setResult (code);
}

// The cast drops the fraction, so edge 101 at scale 0.5 gives 50. The product must fit in 16 bits.
hostapi::int16 scaled (hostapi::int16 edge, double scale) { return (hostapi::int16) (edge * scale); }

hostapi::Rect16 scaled (const hostapi::Rect16& r, double scale)
{
    return { scaled (r.top, scale), scaled (r.left, scale), scaled (r.bottom, scale), scaled (r.right, scale) };
}

// Asks for all planes of rect, and for the mask over filterRect when there is one, then returns
// the host's answer. Planes are numbered from 0, so 3 planes are requested as 0 to 2.
std::int16_t requestImage (FilterRecord& record, const hostapi::Rect16& rect, double scale)
{
    // rect may refer to record.inRect itself, as in startFilter's first request; scaled returns a
    // new value before either rectangle is overwritten.
    record.inRect = record.outRect = scaled (rect, scale);
    if (record.haveMask != 0)
        record.maskRect = scaled (record.filterRect, scale);
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = (hostapi::int16) (record.planes - 1);
    record.inputRate = hostapi::fixedOne;
    if (record.haveMask != 0)
        record.maskRate = hostapi::fixedOne;
    // Edge replication where a request reaches beyond the image.
    record.inputPadding = record.outputPadding = -1;
    if (record.haveMask != 0)
        record.maskPadding = -1;
    return record.advanceState();
}

// The run owns the flag file's lock from before the request is written until
// it ends; a second run (in this host or another) is refused at once.
bool lockRun (PluginState& s)
{
    s.files->flag.getParentDirectory().createDirectory();
    const auto path = s.files->flag.getFullPathName().toStdString();
    // O_CLOEXEC keeps the descriptor out of the started application. A flock lock lasts until
    // every copy of its descriptor is closed, so an inherited copy could hold it beyond endRun.
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (fd);
        return false;
    }
    // The open descriptor is the lock. It stays in PluginState across the host's calls until
    // endRun closes it.
    s.flagLock = fd;
    return true;
}

// Writes through the locked descriptor instead of replacing the file, because a replacement would
// be a different file without the lock. Truncating first leaves exactly four bytes.
bool writeFlag (PluginState& s)
{
    const std::uint8_t value[4] = { (std::uint8_t) HandOverCodec::flagValue, 0, 0, 0 };
    return ftruncate (s.flagLock, 0) == 0 && pwrite (s.flagLock, value, sizeof (value), 0) == (ssize_t) sizeof (value);
}

// The end of a run, however it ends: the application this run started stops,
// the image and flag files go, the lock is released. Harmless when repeated.
void endRun (PluginState& s)
{
    endStartedApplication();
    // Without the lock the files belong to no run of ours. A run refused by lockRun still reaches
    // this point from finishFilter, and must not delete the files of the run that holds the lock.
    if (s.flagLock < 0)
        return;
    s.files->image.deleteFile();
    s.files->flag.deleteFile();
    ::close (s.flagLock);
    s.flagLock = -1;
}

// Takes the geometry the host has just answered with, so it is only meaningful after a successful
// requestImage. haveMask may be any non-zero value and becomes 1 here, which writeRequest compares
// against; without a mask the mask fields keep their defaults.
platform::HandOverImageRecord recordOf (const FilterRecord& f)
{
    platform::HandOverImageRecord r;
    r.hiPlane = f.inHiPlane, r.loPlane = f.inLoPlane;
    r.left = f.inRect.left, r.top = f.inRect.top, r.right = f.inRect.right, r.bottom = f.inRect.bottom;
    r.imageMode = f.imageMode, r.rowBytes = f.inRowBytes, r.hasMask = f.haveMask != 0 ? 1 : 0;
    if (r.hasMask == 1)
    {
        r.maskLeft = f.maskRect.left, r.maskTop = f.maskRect.top;
        r.maskRight = f.maskRect.right, r.maskBottom = f.maskRect.bottom;
        r.maskRowBytes = f.maskRowBytes;
    }
    return r;
}

// Copies rows of rowSize bytes from the host's buffer; the padding stays zero,
// so nothing beyond a row's samples is read from the host.
std::vector<std::uint8_t> copyRows (const void* data, std::int64_t rows, std::int64_t stride, std::int64_t rowSize)
{
    // With a stride of 16 and a rowSize of 12, bytes 12 to 15 of each row stay zero. rowSize must
    // not exceed stride, or the last row would be copied past the end of the block.
    std::vector<std::uint8_t> block ((size_t) (rows * stride), 0);
    for (std::int64_t y = 0; y < rows; ++y)
        std::memcpy (block.data() + y * stride, static_cast<const std::uint8_t*> (data) + y * stride, (size_t) rowSize);
    return block;
}

juce::Result writeRequest (FilterRecord& record, PluginState& s)
{
    platform::HandOverRequest request;
    request.name = productName;
    request.record = recordOf (record);
    // Checked before any size is worked out, because the block sizes and copy lengths below all
    // come from this record.
    if (auto valid = HandOverCodec::validate (request.record); ! valid)
        return valid;
    const auto& r = request.record;
    if (record.inData == nullptr || (r.hasMask == 1 && record.maskData == nullptr))
        return juce::Result::fail ("The host supplied no pixels.");
    // A row 100 pixels wide with 3 planes of 2-byte samples takes 600 bytes; the mask further down
    // has one byte per pixel.
    const auto rowSize = (std::int64_t) r.width() * r.planes() * HandOverCodec::sampleBytes (r.imageMode);
    request.pixels = copyRows (record.inData, r.height(), r.rowBytes, rowSize);
    if (r.hasMask == 1)
        request.mask = copyRows (record.maskData, r.maskBottom - r.maskTop, r.maskRowBytes, r.maskRight - r.maskLeft);

    // The read must come first in the condition, since it fills descriptorAction. It also releases
    // the host's descriptor, even if the text is then not used.
    if (readActionFromDescriptor (record, s) && s.descriptorAction.has_value())
    {
        request.hasActionText = true;
        request.actionText = *s.descriptorAction;
        s.globals->actionLength = (std::int32_t) request.actionText.size();
        if (! HandOverCodec::writeActionDataFile (s.files->actionData, request.actionText))
            return juce::Result::fail ("Could not write the action data.");
    }

    // A full disk must not leave a cut request for the application to read.
    s.files->image.deleteFile();
    // The lambda can only report success or failure, so the codec's own message is carried out in
    // written. It is looked at before replaced, which would otherwise hide it behind the general
    // message.
    auto written = juce::Result::ok();
    const auto replaced = platform::replaceFileWithWriter (s.files->image, [&] (juce::OutputStream& out)
    {
        written = HandOverCodec::writeRequest (out, request);
        return written.wasOk();
    });
    if (! written)
        return written;
    if (! replaced)
        return juce::Result::fail ("Could not create the image file.");
    // Kept for continueFilter, which reads the reply and checks the host's output buffer against
    // this geometry.
    s.request = request.record;
    return juce::Result::ok();
}

void startFilter (FilterRecord& record, PluginState& s)
{
    s.globals->actionLength = 0;
    s.globals->resultReady = 0;
    if (record.abortProc == nullptr || record.progressProc == nullptr || record.advanceState == nullptr
        || record.displayPixels == nullptr)
    {
        clearRequest (record, hostapi::userCancelled);
        return;
    }
    record.advanceState();

    // The lock comes before any shared file is touched; deleting the data file first could destroy
    // the result of a run still in progress.
    if (! lockRun (s))
    {
        clearRequest (record, hostapi::userCancelled);
        return;
    }
    // A data file from an earlier run would otherwise pass for this run's result.
    s.files->data.deleteFile();

    // Rect16 lists top, left, bottom, right, so an image 640 wide and 480 high becomes { 0, 0,
    // 480, 640 }.
    record.inRect = record.outRect = { 0, 0, record.imageSize.v, record.imageSize.h };
    record.inData = record.outData = nullptr;
    auto error = requestImage (record, record.inRect, 1.0);
    if (error != hostapi::noError)
    {
        // Ask once more without the transparency plane.
        record.planes = (record.imageMode == HandOverCodec::grey8 || record.imageMode == HandOverCodec::grey16) ? 1 : 3;
        error = requestImage (record, { 0, 0, record.imageSize.v, record.imageSize.h }, 1.0);
        if (error != hostapi::noError)
        {
            endRun (s);
            // The host's own error code is passed on here, where the other failures report
            // userCancelled.
            s.setResult (error);
            return;
        }
    }

    // The flag is written only after the complete image is in place, as the || stops at a failed
    // request.
    if (writeRequest (record, s).failed() || ! writeFlag (s))
    {
        endRun (s);
        clearRequest (record, hostapi::userCancelled);
        return;
    }

    // Blocks until the application has ended or the user cancels. After a normal end the lock and
    // the files stay, because continueFilter still needs them.
    runHandOverDialog();
    if (s.result != nullptr && *s.result == hostapi::userCancelled)
    {
        endRun (s);
        clearRequest (record, hostapi::userCancelled);
    }
}

// Unselected where the mask says 0 or outside the selection's bounds.
std::vector<std::uint8_t> selectionOf (const FilterRecord& record, const platform::HandOverImageRecord& r)
{
    // An empty result stands for "everything selected", which continueFilter passes on as a null
    // pointer. This is returned only when there is no mask and filterRect covers the whole
    // request.
    const bool wholeImage = record.filterRect.left <= r.left && record.filterRect.top <= r.top
                         && record.filterRect.right >= r.right && record.filterRect.bottom >= r.bottom;
    if (record.haveMask == 0 && wholeImage)
        return {};
    const int width = r.width(), height = r.height();
    std::vector<std::uint8_t> selected ((size_t) width * (size_t) height, 0);
    const auto& bounds = record.haveMask != 0 ? record.maskRect : record.filterRect;
    const int x0 = std::max<int> (bounds.left, r.left), x1 = std::min<int> (bounds.right, r.right);
    const int y0 = std::max<int> (bounds.top, r.top), y1 = std::min<int> (bounds.bottom, r.bottom);
    const int maskWidth = bounds.right - bounds.left;
    // A mask that is announced but missing, or whose rows are shorter than its width, selects
    // nothing instead of everything.
    if (record.haveMask != 0 && (record.maskData == nullptr || record.maskRowBytes < maskWidth))
        return selected;
    // A negative width would turn into a huge size_t in the copies below. An empty range of rows
    // needs no such test, as the loop does not run.
    if (x1 <= x0)
        return selected;
    for (int y = y0; y < y1; ++y)
    {
        // In a request starting at 0, 0 and 100 wide, row 2 with x0 at 10 starts at offset 210.
        // Mask bytes are copied unchanged, so partly selected pixels keep their values between 0
        // and 255.
        auto* row = selected.data() + (size_t) ((y - r.top) * width + (x0 - r.left));
        if (record.haveMask == 0)
            std::memset (row, 255, (size_t) (x1 - x0));
        else
            std::memcpy (row, static_cast<const std::uint8_t*> (record.maskData) + (std::int64_t) (y - bounds.top) * record.maskRowBytes + (x0 - bounds.left),
                         (size_t) (x1 - x0));
    }
    return selected;
}

void continueFilter (FilterRecord& record, PluginState& s)
{
    // Non-zero means the reply has already been dealt with, so a further Continue in the same run
    // changes nothing. startFilter sets it back to 0.
    if (s.globals->resultReady != 0)
        return;
    // The data file shows that the application delivered a result; startFilter removed any older
    // one. Ending without it counts as a cancel.
    if (s.diedBySignal || ! s.files->data.existsAsFile())
    {
        s.globals->resultReady = 0;
        endRun (s);
        clearRequest (record, hostapi::userCancelled);
        return;
    }
    s.globals->resultReady = 1;

    platform::HandOverReply reply;
    {
        juce::FileInputStream in (s.files->image);
        if (in.failedToOpen() || HandOverCodec::readReply (in, s.request, reply).failed())
        {
            endRun (s);
            clearRequest (record, hostapi::userCancelled);
            return;
        }
    }
    const auto& r = s.request;
    const auto selection = selectionOf (record, r);
    // The reply is laid out for the requested area, so the host's buffer must cover exactly that
    // area with the same number of planes.
    const bool outputMatches = record.outData != nullptr && record.outRect.left == r.left && record.outRect.top == r.top
                            && record.outRect.right == r.right && record.outRect.bottom == r.bottom
                            && record.outHiPlane - record.outLoPlane + 1 == r.planes();
    if (! outputMatches
        || HandOverCodec::copyReply (r, reply.pixels, static_cast<std::uint8_t*> (record.outData), record.outRowBytes,
                                     static_cast<const std::uint8_t*> (record.inData), record.inRowBytes,
                                     selection.empty() ? nullptr : selection.data()).failed())
    {
        endRun (s);
        clearRequest (record, hostapi::userCancelled);
        return;
    }
    // Stored only once the pixels have been copied, so a reply that failed above leaves no
    // settings to record.
    s.replyAction = std::move (reply.actionText);

    record.outRect = { 0, 0, (hostapi::int16) r.height(), (hostapi::int16) r.width() };
    record.inData = record.outData = nullptr;
    // The host's refusal of the output is the run's result, not a success.
    const auto handedOver = record.advanceState();
    clearRequest (record, handedOver);
    // After success the clean-up is left to finishFilter; a refusal ends the run now, and the
    // later endRun does no harm.
    if (handedOver != hostapi::noError)
        endRun (s);
}

// Releases the application, files and lock before recording. replyAction is emptied afterwards so
// that the next run cannot record it again.
void finishFilter (FilterRecord& record, PluginState& s)
{
    endRun (s);
    recordActionInDescriptor (record, s);
    s.replyAction.reset();
    s.result = nullptr;
}

// A longer record is accepted, as the known fields come first, but the version must match exactly.
// The size is tested before recordVersion is read.
bool recordIsUsable (const FilterRecord* record)
{
    return record != nullptr && record->recordSize >= (std::int32_t) sizeof (FilterRecord)
        && record->recordVersion == hostapi::recordVersion;
}

// The globals live in a host handle kept in the host's data slot between calls.
Globals* lockGlobals (FilterRecord& record, std::intptr_t* data)
{
    const auto& handles = *record.handleProcs;
    auto handle = reinterpret_cast<hostapi::Handle> (*data);
    if (handle == nullptr)
    {
        handle = handles.newProc ((std::int32_t) sizeof (Globals));
        if (handle == nullptr)
            return nullptr;
        *data = reinterpret_cast<std::intptr_t> (handle);
    }
    // The handle comes back from the host's slot, so its size is checked before the memory is
    // treated as Globals.
    if (handles.getSizeProc (handle) < (std::int32_t) sizeof (Globals))
        return nullptr;
    auto* globals = reinterpret_cast<Globals*> (handles.lockProc (handle, 0));
    // A new handle's contents are not assumed to be zero; a wrong magic value marks the block as
    // not yet set up.
    if (globals != nullptr && globals->magic != Globals::expectedMagic)
        *globals = { Globals::expectedMagic, 0, 0 };
    return globals;
}
} // namespace
} // namespace corvellaplugin

CORVELLA_PLUGIN_EXPORT void PluginMain (std::int16_t selector, void* recordPointer, std::intptr_t* data, std::int16_t* result)
{
    using namespace corvellaplugin;
    auto& s = state();
    // About passes an AboutRecord, not a FilterRecord, and is answered before result and data are
    // checked or used.
    if (selector == hostapi::selectorAbout)
    {
        if (const auto* about = static_cast<const hostapi::AboutRecord*> (recordPointer);
            about != nullptr && about->recordSize >= (std::int32_t) sizeof (hostapi::AboutRecord))
            s.basicSuite = about->basicSuite;
        return;
    }
    if (result == nullptr || data == nullptr)
        return;
    s.result = result;
    *result = hostapi::noError;
    auto* record = static_cast<hostapi::FilterRecord*> (recordPointer);
    if (! recordIsUsable (record))
    {
        *result = hostapi::userCancelled;
        return;
    }
    // runHandOverDialog takes no arguments and finds the record here.
    s.record = record;
    s.basicSuite = record->basicSuite;
    // disposeProc is not required at this point; only the descriptor code uses it, and checks for
    // it itself.
    const auto* handles = record->handleProcs;
    if (handles == nullptr || handles->newProc == nullptr || handles->getSizeProc == nullptr
        || handles->lockProc == nullptr || handles->unlockProc == nullptr)
    {
        clearRequest (*record, hostapi::userCancelled);
        return;
    }
    s.globals = lockGlobals (*record, data);
    if (s.globals == nullptr)
    {
        *result = hostapi::outOfMemory;
        return;
    }

    s.files.emplace (platform::HandOverFiles::inLocalApplicationData());
    s.executable = applicationExecutable();

    switch (selector)
    {
        case hostapi::selectorPrepare: s.result = nullptr; break;
        case hostapi::selectorStart: startFilter (*record, s); break;
        case hostapi::selectorContinue: continueFilter (*record, s); break;
        case hostapi::selectorFinish: finishFilter (*record, s); break;
        default: break;
    }
    // Each handler returns to this point, so the lock taken in lockGlobals is always matched. The
    // pointer is dropped because it is only good while the handle is locked.
    handles->unlockProc (reinterpret_cast<hostapi::Handle> (*data));
    s.globals = nullptr;
}
