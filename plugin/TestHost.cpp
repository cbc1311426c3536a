/*
 * Plays the image editor for the plug-in: it loads the library, fills a filter record with
 * callbacks, and sends selectors over a picture held in memory. The callbacks get no pointer to
 * their host, so they reach it through a file-wide pointer that has to be set before the plug-in
 * is called. An advanceState call first takes back the output handed out earlier, then serves the
 * rectangles now in the record from fresh padded buffers. Handles for the plug-in and for
 * descriptors go into one shared set, which exposes leaks and double disposals.
 */
#include "plugin/TestHost.h"

#include <cstring>
#include <dlfcn.h>
#include <set>

// The host side of our plug-in interface: images in memory, handles and
// descriptors of its own, and callbacks whose behaviour tests program.

struct hostapi::OpaqueHandle
{
    // lockHandle gives out a pointer into this vector, so a setSize that reallocates makes earlier
    // pointers invalid.
    std::vector<char> bytes;
};

// Reads from its own parsed copy, so the descriptor handle may be disposed of while a reader is
// open.
struct hostapi::OpaqueReader
{
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    size_t next = 0;
    // Points into entries, which must not change while the reader lives; null until getKey has
    // returned its first entry.
    const std::string* current = nullptr;
};

// Gathers texts in the order they are put; a repeated key adds a second entry instead of replacing
// the first. The handle comes into being only at closeWriter.
struct hostapi::OpaqueWriter
{
    std::vector<std::pair<std::uint32_t, std::string>> entries;
};

namespace testhost
{
namespace
{
// The host that the static callbacks act for. While it is null, abortProc answers 0 and
// advanceState answers -1.
TestHost* current = nullptr;
// Shared by the hosts of the process, so a count taken from it also includes descriptor handles
// and those of another host.
std::set<hostapi::Handle> liveHandleSet;

// Edges that meet count as empty, so a zeroed rectangle means that nothing is requested.
bool isEmpty (const hostapi::Rect16& r) { return r.right <= r.left || r.bottom <= r.top; }

// A descriptor's bytes: per entry a key, a length and the text.
std::vector<std::pair<std::uint32_t, std::string>> parseDescriptor (const hostapi::OpaqueHandle* h)
{
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    if (h == nullptr)
        return entries;
    size_t at = 0;
    // Fewer than 8 bytes cannot hold a key and a length, so such a remainder is ignored.
    while (at + 8 <= h->bytes.size())
    {
        std::uint32_t key = 0, length = 0;
        std::memcpy (&key, h->bytes.data() + at, 4);
        std::memcpy (&length, h->bytes.data() + at + 4, 4);
        at += 8;
        // The loop condition keeps at within the size, so this subtraction cannot wrap. In 20
        // bytes with at on 8, a length of 12 still fits and 13 ends the parse, keeping the entries
        // read before it.
        if (length > h->bytes.size() - at)
            break;
        entries.emplace_back (key, std::string (h->bytes.data() + at, length));
        at += length;
    }
    return entries;
}

// Writes the layout parseDescriptor reads; a text of 3 bytes takes 11. The result must end in
// disposeHandle, and without entries it is an empty handle, not null.
hostapi::Handle makeDescriptor (const std::vector<std::pair<std::uint32_t, std::string>>& entries)
{
    auto* h = new hostapi::OpaqueHandle();
    for (const auto& [key, text] : entries)
    {
        const auto length = (std::uint32_t) text.size();
        const auto at = h->bytes.size();
        h->bytes.resize (at + 8 + length);
        std::memcpy (h->bytes.data() + at, &key, 4);
        std::memcpy (h->bytes.data() + at + 4, &length, 4);
        std::memcpy (h->bytes.data() + at + 8, text.data(), length);
    }
    liveHandleSet.insert (h);
    return h;
}
} // namespace

// The callbacks sit in one struct so that a single friend declaration lets advanceState reach the
// private TestHost::advance.
struct HostCallbacks
{
    // Size 0 is valid and gives a live, empty handle. The bytes start as zeros.
    static hostapi::Handle newHandle (std::int32_t size)
    {
        if (size < 0 || (current != nullptr && current->options.failAllocations))
            return nullptr;
        auto* h = new hostapi::OpaqueHandle();
        h->bytes.resize ((size_t) size);
        liveHandleSet.insert (h);
        return h;
    }

    static void disposeHandle (hostapi::Handle h)
    {
        // The set is asked before the pointer is used, so a stale handle is never dereferenced.
        // Null is not in the set either and aborts as well.
        if (liveHandleSet.erase (h) == 0)
        {
            std::fprintf (stderr, "test host: a handle was disposed of twice or never made\n");
            std::abort();
        }
        delete h;
    }

    static std::int32_t getSize (hostapi::Handle h) { return h != nullptr ? (std::int32_t) h->bytes.size() : 0; }
    static std::int16_t setSize (hostapi::Handle h, std::int32_t size)
    {
        if (h == nullptr || size < 0)
            return -50;
        h->bytes.resize ((size_t) size);
        return 0;
    }
    static char* lockHandle (hostapi::Handle h, std::uint8_t) { return h != nullptr ? h->bytes.data() : nullptr; }
    static void unlockHandle (hostapi::Handle) {}

    // The list of wanted keys is ignored: getKey goes through the stored entries in order,
    // whatever the plug-in asked for.
    static hostapi::ReaderToken openReader (hostapi::Descriptor d, const std::uint32_t*)
    {
        if (d == nullptr)
            return nullptr;
        auto* reader = new hostapi::OpaqueReader();
        reader->entries = parseDescriptor (d);
        return reader;
    }
    static std::int16_t closeReader (hostapi::ReaderToken token)
    {
        delete token;
        return 0;
    }
    static std::uint8_t getKey (hostapi::ReaderToken token, std::uint32_t* key, std::uint32_t* type, std::int32_t* flags)
    {
        if (token == nullptr || token->next >= token->entries.size())
            return 0;
        const auto& entry = token->entries[token->next++];
        *key = entry.first;
        *type = hostapi::typeText;
        *flags = 0;
        // Selects the entry whose text the next getText returns. At the end of the entries getKey
        // answers 0 and leaves this as it was.
        token->current = &entry.second;
        return 1;
    }
    // Needs an earlier getKey that answered 1. The text comes in a new handle that the caller must
    // dispose of; with failAllocations set the answer is -108.
    static std::int16_t getText (hostapi::ReaderToken token, hostapi::Handle* text)
    {
        if (token == nullptr || token->current == nullptr)
            return -1;
        *text = newHandle ((std::int32_t) token->current->size());
        if (*text == nullptr)
            return -108;
        std::memcpy ((*text)->bytes.data(), token->current->data(), token->current->size());
        return 0;
    }
    static hostapi::WriterToken openWriter() { return new hostapi::OpaqueWriter(); }
    // Frees the token, so it must not be used again, and hands the new descriptor to the caller.
    static std::int16_t closeWriter (hostapi::WriterToken token, hostapi::Descriptor* descriptor)
    {
        *descriptor = makeDescriptor (token->entries);
        delete token;
        return 0;
    }
    // Copies the bytes, so the text handle still belongs to the caller.
    static std::int16_t putText (hostapi::WriterToken token, std::uint32_t key, hostapi::Handle text)
    {
        token->entries.emplace_back (key, std::string (text->bytes.begin(), text->bytes.end()));
        return 0;
    }

    static std::uint8_t abortProc()
    {
        return current != nullptr && current->options.abortRequested && current->options.abortRequested() ? 1 : 0;
    }
    static void progressProc (std::int32_t, std::int32_t) {}
    static std::int16_t advanceState() { return current != nullptr ? current->advance() : -1; }
    static std::int16_t displayPixels (const hostapi::PixelBlock*, const hostapi::Rect16*, std::int32_t, std::int32_t, void*)
    {
        return 0;
    }
};

TestHost::TestHost (const juce::File& library)
{
    // RTLD_NOW resolves the library's functions at once, so a missing one fails here and leaves
    // handle null, not in the middle of a run.
    handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr)
        pluginMain = reinterpret_cast<PluginMainFunction> (dlsym (handle, "PluginMain"));
    // The tables are members because the record and the descriptor parameters point at them during
    // a run. The second number of each equals the count of callbacks after it: 6, 4 and 3.
    handleProcs = { 1, 6, &HostCallbacks::newHandle, &HostCallbacks::disposeHandle, &HostCallbacks::getSize,
                    &HostCallbacks::setSize, &HostCallbacks::lockHandle, &HostCallbacks::unlockHandle };
    readProcs = { 1, 4, &HostCallbacks::openReader, &HostCallbacks::closeReader, &HostCallbacks::getKey, &HostCallbacks::getText };
    writeProcs = { 1, 3, &HostCallbacks::openWriter, &HostCallbacks::closeWriter, &HostCallbacks::putText };
}

TestHost::~TestHost()
{
    // What the plug-in left in data is taken to be a handle from newHandle; any other value would
    // abort in disposeHandle.
    if (data != 0)
        HostCallbacks::disposeHandle (reinterpret_cast<hostapi::Handle> (data));
    if (descriptorParameters.descriptor != nullptr)
        HostCallbacks::disposeHandle (descriptorParameters.descriptor);
    // Another host may have become current since, and its callbacks must go on working.
    if (current == this)
        current = nullptr;
    // The library stays loaded, as a host keeps it between runs.
}

void* TestHost::symbol (const char* name) const { return handle != nullptr ? dlsym (handle, name) : nullptr; }

int TestHost::liveHandles() const { return (int) liveHandleSet.size(); }

// The first matching entry counts. If the plug-in did not replace the descriptor, this is still
// the recorded action from the options.
std::optional<std::string> TestHost::descriptorText() const
{
    for (const auto& [key, text] : parseDescriptor (descriptorParameters.descriptor))
        if (key == hostapi::fourCC ("aeSA"))
            return text;
    return std::nullopt;
}

// Call this after image and options are set, as it copies sizes, bounds and switches from them. It
// leaves data alone, so the plug-in's globals live on from one run to the next.
void TestHost::prepareRecord()
{
    current = this;
    record = {};
    record.recordSize = (std::int32_t) sizeof (record);
    record.recordVersion = hostapi::recordVersion;
    record.abortProc = &HostCallbacks::abortProc;
    record.progressProc = &HostCallbacks::progressProc;
    record.advanceState = &HostCallbacks::advanceState;
    record.displayPixels = options.omitDisplayPixels ? nullptr : &HostCallbacks::displayPixels;
    record.handleProcs = &handleProcs;
    platformData = { (std::int32_t) sizeof (platformData), (std::uint8_t) (options.watchWindow ? 0 : 1), options.hostWindow };
    record.platformData = &platformData;
    // The assignment below overwrites the only pointer to the previous run's descriptor, so that
    // one has to go first.
    if (descriptorParameters.descriptor != nullptr)
        HostCallbacks::disposeHandle (descriptorParameters.descriptor);
    descriptorParameters = { 1, options.playInfo, hostapi::dialogOptional, nullptr, &writeProcs, &readProcs };
    if (options.recordedAction.has_value())
        descriptorParameters.descriptor = makeDescriptor ({ { hostapi::fourCC ("aeSA"), *options.recordedAction } });
    else if (! options.offerDescriptorSuites)
        descriptorParameters.readDescriptorProcs = nullptr;
    // Without the suites the record carries no descriptor parameters, so the plug-in cannot reach
    // a recorded action through it.
    record.descriptorParameters = options.offerDescriptorSuites ? &descriptorParameters : nullptr;
    // Height comes before width, as top comes before left in the rectangles. Both are narrowed to
    // 16 bits, so a side may be 32767 at most.
    record.imageSize = { (std::int16_t) image.height, (std::int16_t) image.width };
    record.planes = (std::int16_t) image.planes;
    record.imageMode = (std::int16_t) image.mode;
    record.haveMask = image.selection.empty() ? 0 : 1;
    record.filterRect = image.selection.empty() ? hostapi::Rect16 { 0, 0, (std::int16_t) image.height, (std::int16_t) image.width }
                                                : image.selectionBounds;
    // With the buffers and lastOutRect emptied, the first advance of this run cannot commit output
    // from an earlier one.
    inBuffer.clear(), outBuffer.clear(), maskBuffer.clear();
    lastOutRect = {};
    advanceCalls = 0;
}

std::int16_t TestHost::about()
{
    hostapi::AboutRecord aboutRecord { (std::int32_t) sizeof (hostapi::AboutRecord), hostapi::recordVersion, nullptr };
    std::int16_t result = 0;
    pluginMain (hostapi::selectorAbout, &aboutRecord, &data, &result);
    return result;
}

std::int16_t TestHost::call (std::int16_t selector)
{
    current = this;
    // A selector that writes no result counts as a success.
    std::int16_t result = 0;
    pluginMain (selector, &record, &data, &result);
    return result;
}

bool TestHost::requestPending() const { return ! isEmpty (record.inRect) || ! isEmpty (record.outRect); }

// The result of about is not looked at. From parameters on, the first nonzero result ends the run,
// and finish is then not sent.
std::int16_t TestHost::runFilter()
{
    prepareRecord();
    about();
    for (const auto selector : { hostapi::selectorParameters, hostapi::selectorPrepare, hostapi::selectorStart })
        if (const auto result = call (selector); result != 0)
            return result;
    // A host calls continue until the plug-in empties its request.
    for (int guard = 0; requestPending() && guard < 100; ++guard)
        if (const auto result = call (hostapi::selectorContinue); result != 0)
            return result;
    return call (hostapi::selectorFinish);
}

// Runs at the start of an advance, so a rectangle reaches the image with the advanceState call
// after the one that served it.
void TestHost::commitOutput()
{
    if (isEmpty (lastOutRect) || outBuffer.empty())
        return;
    const int planes = lastOutHi - lastOutLo + 1, sb = image.sampleBytes();
    // Must equal the stride serve used for this buffer: 64 pixels of 3 one-byte planes with 7
    // bytes of padding give 199.
    const auto stride = (std::int64_t) (lastOutRect.right - lastOutRect.left) * planes * sb + options.outputPadding;
    // Only the planes that were handed out are written. For plane 1 alone of a 3-plane, 16-bit
    // picture, that is bytes 2 and 3 of each 6-byte pixel.
    for (int y = lastOutRect.top; y < lastOutRect.bottom; ++y)
        for (int x = lastOutRect.left; x < lastOutRect.right; ++x)
            std::memcpy (image.pixel (x, y) + lastOutLo * sb,
                         outBuffer.data() + (y - lastOutRect.top) * stride + (x - lastOutRect.left) * planes * sb,
                         (size_t) (planes * sb));
}

std::int16_t TestHost::advance()
{
    // Counts from 1, so a failAdvanceOnCall of 0 never matches.
    ++advanceCalls;
    // A failed call takes nothing of the plug-in's output.
    if (options.failAdvanceOnCall == advanceCalls)
    {
        lastOutRect = {};
        record.inData = record.outData = record.maskData = nullptr;
        return options.advanceError;
    }
    // Has to come before serving: serve refills outBuffer, and new input may overlap the pixels
    // just returned.
    commitOutput();
    lastOutRect = {};
    record.inData = record.outData = record.maskData = nullptr;

    const auto fits = [this] (const hostapi::Rect16& r) {
        return r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height;
    };
    // The requested planes of the rectangle, copied out at a stride of the host's choosing.
    const auto serve = [&] (const hostapi::Rect16& r, int lo, int hi, int padding, std::uint8_t fill,
                            std::vector<std::uint8_t>& buffer, void*& pointer, std::int32_t& rowBytes) {
        // The plane range includes both ends, so 0 to 2 is three planes.
        const int planes = hi - lo + 1, sb = image.sampleBytes();
        if (planes > options.maxPlanes || lo < 0 || hi >= image.planes || ! fits (r))
            return false;
        const auto stride = (std::int64_t) (r.right - r.left) * planes * sb + padding;
        // The fill value survives only in the padding, since the loop overwrites the rest. A
        // plug-in that ignores rowBytes therefore picks up 0xee or 0xdd bytes.
        buffer.assign ((size_t) (stride * (r.bottom - r.top)), fill);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                std::memcpy (buffer.data() + (y - r.top) * stride + (x - r.left) * planes * sb,
                             image.pixel (x, y) + lo * sb, (size_t) (planes * sb));
        pointer = buffer.data();
        rowBytes = (std::int32_t) stride;
        return true;
    };
    if (! isEmpty (record.inRect)
        && ! serve (record.inRect, record.inLoPlane, record.inHiPlane, options.inputPadding, 0xee, inBuffer,
                    record.inData, record.inRowBytes))
        return options.advanceError;
    if (! isEmpty (record.outRect))
    {
        // The output buffer starts with the picture's present pixels, so those the plug-in leaves
        // alone are committed unchanged.
        if (! serve (record.outRect, record.outLoPlane, record.outHiPlane, options.outputPadding, 0xdd, outBuffer,
                     record.outData, record.outRowBytes))
            return options.advanceError;
        // Copies are kept because the plug-in may set a new request in the record before this
        // output is committed.
        lastOutRect = record.outRect;
        lastOutLo = record.outLoPlane, lastOutHi = record.outHiPlane;
    }
    if (record.haveMask != 0 && ! isEmpty (record.maskRect))
    {
        const auto& r = record.maskRect;
        if (! fits (r))
            return options.advanceError;
        // The mask has one byte per pixel at any sample depth. In a 64-pixel-wide picture, a
        // rectangle starting at left 10 reads row 2 from offset 138.
        const auto stride = (std::int64_t) (r.right - r.left) + options.maskPadding;
        maskBuffer.assign ((size_t) (stride * (r.bottom - r.top)), 0);
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy (maskBuffer.data() + (y - r.top) * stride, image.selection.data() + (std::int64_t) y * image.width + r.left,
                         (size_t) (r.right - r.left));
        record.maskData = maskBuffer.data();
        record.maskRowBytes = (std::int32_t) stride;
    }
    return 0;
}
} // namespace testhost
