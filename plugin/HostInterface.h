#pragma once

// The interface between a filter host and our plug-in library. It is our own:
// a host loads the library, finds the exported entry points below and calls
// PluginMain once per selector of a filter run with the records declared here.
// All structures use the platform's natural alignment; integers are native
// (little-endian here).

#include <cstddef>
#include <cstdint>

namespace hostapi
{
using int16 = std::int16_t;
using int32 = std::int32_t;
using uint8 = std::uint8_t;
using uint32 = std::uint32_t;
using Fixed = std::int32_t; // 16.16 fixed point

constexpr Fixed fixedOne = 0x00010000;

/** Four-character codes in reading order: 'aeSA' is fourCC ("aeSA"). */
constexpr uint32 fourCC (const char (&code)[5]) noexcept
{
    return ((uint32) (unsigned char) code[0] << 24) | ((uint32) (unsigned char) code[1] << 16)
         | ((uint32) (unsigned char) code[2] << 8) | (uint32) (unsigned char) code[3];
}

struct Rect16 { int16 top, left, bottom, right; };
struct Point16 { int16 v, h; };

enum Selector : int16
{
    selectorAbout = 0,
    selectorParameters = 1,
    selectorPrepare = 2,
    selectorStart = 3,
    selectorContinue = 4,
    selectorFinish = 5
};

enum ResultCode : int16
{
    noError = 0,
    outOfMemory = -108,
    userCancelled = -128
};

/** Opaque memory owned by the host, reached through HandleProcs. */
struct OpaqueHandle;
using Handle = OpaqueHandle*;

struct HandleProcs
{
    int16 version;
    int16 numProcs;
    Handle (*newProc) (int32 size);
    void (*disposeProc) (Handle);
    int32 (*getSizeProc) (Handle);
    int16 (*setSizeProc) (Handle, int32 size);
    char* (*lockProc) (Handle, uint8 moveHigh);
    void (*unlockProc) (Handle);
};

/** A scripting descriptor is a handle the host understands. */
using Descriptor = Handle;
struct OpaqueReader;
struct OpaqueWriter;
using ReaderToken = OpaqueReader*;
using WriterToken = OpaqueWriter*;

constexpr uint32 typeText = fourCC ("TEXT");

struct ReadDescriptorProcs
{
    int16 version;
    int16 numProcs;
    ReaderToken (*openReadDescriptorProc) (Descriptor, const uint32* keyArray);
    int16 (*closeReadDescriptorProc) (ReaderToken);
    /** False when no key is left. */
    uint8 (*getKeyProc) (ReaderToken, uint32* key, uint32* type, int32* flags);
    /** A new handle holding the current key's text; the caller disposes of it. */
    int16 (*getTextProc) (ReaderToken, Handle* text);
};

struct WriteDescriptorProcs
{
    int16 version;
    int16 numProcs;
    WriterToken (*openWriteDescriptorProc)();
    /** Hands out the finished descriptor, which then belongs to the caller. */
    int16 (*closeWriteDescriptorProc) (WriterToken, Descriptor* descriptor);
    /** Copies the text; the handle stays the caller's. */
    int16 (*putTextProc) (WriterToken, uint32 key, Handle text);
};

enum PlayInfo : int16 { dialogDontDisplay = 0, dialogDisplay = 1, dialogSilent = 2 };
enum RecordInfo : int16 { dialogOptional = 0, dialogRequired = 1, dialogNone = 2 };

struct DescriptorParameters
{
    int16 descriptorParametersVersion;
    int16 playInfo;
    int16 recordInfo;
    Descriptor descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

/** The pixels of displayPixels: a block of rows. */
struct PixelBlock
{
    void* data;
    int32 rowBits, colBits, depth;
};

using TestAbortProc = uint8 (*)();
using ProgressProc = void (*) (int32 done, int32 total);
using AdvanceStateProc = int16 (*)();
using DisplayPixelsProc = int16 (*) (const PixelBlock* source, const Rect16* rect, int32 destinationRow,
                                     int32 destinationColumn, void* platformContext);

constexpr int32 recordVersion = 1;

struct AboutRecord
{
    int32 recordSize;
    int32 recordVersion;
    void* basicSuite;
};

/** What platformData points at on Linux when the host fills it in (it may
    leave it null). recordSize comes first, so a field added later is read only
    when the host's record holds it. */
struct PlatformData
{
    int32 recordSize;
    /** Non-zero: the host wants no window of ours while the application runs;
        the wait then asks the host's abort callback whether to cancel. */
    uint8 noWatchWindow;
    /** The host's top-level window, an X11 Window id; 0 for none. The wait
        dialog stays above it and is centred on it. */
    std::uint64_t x11Window;
};

/** Filter record: what the host tells the plug-in and what the plug-in asks of it.
    recordSize and recordVersion come first so a plug-in can refuse a record it
    does not understand. */
struct FilterRecord
{
    int32 recordSize;
    int32 recordVersion;

    TestAbortProc abortProc;
    ProgressProc progressProc;
    AdvanceStateProc advanceState;
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;
    DescriptorParameters* descriptorParameters;
    void* platformData; // a PlatformData on Linux, or null
    void* basicSuite;

    Point16 imageSize;
    int16 planes;
    int16 imageMode;
    Rect16 filterRect;

    // The plug-in's request, filled in before advanceState.
    Rect16 inRect, outRect, maskRect;
    int16 inLoPlane, inHiPlane, outLoPlane, outHiPlane;
    Fixed inputRate, maskRate;
    int16 inputPadding, outputPadding, maskPadding;

    // The host's answer to the request.
    void* inData;
    int32 inRowBytes;
    void* outData;
    int32 outRowBytes;
    uint8 haveMask;
    void* maskData;
    int32 maskRowBytes;
};

/** Messages of the wait procedure PluginProc. */
enum DialogMessage : uint32
{
    dialogInitialise = 1,
    dialogCommand = 2,
    dialogTimer = 3
};

enum DialogControl : std::uintptr_t { controlOk = 1, controlCancel = 2 };

/** Resource description: a blob with a fixed header, then the property list and
    the terminology, each as a sequence of little-endian values.

    Header: magic "CRSD", uint32 layout version 1, uint32 resource id 16000,
    uint32 offset and uint32 size of the property list, uint32 offset and uint32
    size of the terminology (offsets from the blob's start).

    Property list: uint32 version 0, uint32 count, then per property: vendor code,
    key code (each 4 bytes in reading order), uint32 property id 0, uint32 length,
    then length bytes padded with zeros to a multiple of 4.

    Terminology: uint8 major 1, uint8 minor 0, int16 language 0, int16 script 0,
    int16 suite count; per suite: vendor and description as padded Pascal
    strings (length byte, characters, a zero pad byte when the total is odd),
    code 'Qelt', int16 level, int16 version, int16 event count; per event: name
    and description as padded Pascal strings, class code, event code, reply type
    code, reply description (padded Pascal), int16 reply flags, direct parameter
    type code, its description (padded Pascal), int16 flags, int16 parameter
    count; then int16 class, comparison and enumeration counts. Codes are 4
    bytes in reading order.
*/
struct ResourceBlob
{
    uint8 bytes[1024];
};
} // namespace hostapi

extern "C"
{
using PluginMainFunction = void (*) (std::int16_t selector, void* record, std::intptr_t* data, std::int16_t* result);
using PluginProcFunction = std::intptr_t (*) (void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
}
