#pragma once

#include "core/imageformats/ReadLimits.h"

#include <cstddef>
#include <cstdint>
#include <memory>

/** JPEG streams stored inside another format (a TIFF's strips and tiles),
    decoded by the decoder that opens .jpg files and at its price: the same
    libjpeg settings, the same scan ledger and work counter, the same check
    that the data can hold every block, and the same end to a decode whose
    data runs out or stops at a marker (libjpeg would make the rest up).

    Such streams may be abbreviated: the shared tables come first, once, as a
    tables-only stream, and every stream after them is read with them. The
    containing format, not the stream, says what the samples are: the caller
    states the frame each stream must have, its components and sampling, and
    whether its samples are YCbCr to be given as RGB or taken as stored.
    Rows come out as the frame's components side by side, nothing else
    written. Sequential Huffman-coded 8-bit streams only; anything else is
    named as refused. */
class EmbeddedJpegDecoder
{
public:
    enum class Colours
    {
        asStored,    // every component as the stream holds it
        yCbCrAsRgb   // YCbCr, converted to RGB by libjpeg
    };

    /** What a stream must state. */
    struct Frame
    {
        uint32_t width = 0, height = 0;
        uint32_t otherHeight = 0;         // a second height it may state instead (0: none)
        int components = 1;
        int hSampling = 1, vSampling = 1; // the first component's; every other component's is 1 x 1
        Colours colours = Colours::asStored;
    };

    enum class Outcome
    {
        decoded,
        damaged,          // libjpeg can't read it, or it isn't what the frame says
        progressive,
        arithmetic,
        deeperSamples,    // more than 8 bits a sample
        otherProcess,     // lossless or hierarchical
        wrongFrameSize,   // a frame of another size than stated (see statedWidth and statedHeight)
        endsEarly         // its data ends (or stops at a marker) before its picture does
    };

    /** What the decoder was handed and reached, over every stream so far. */
    struct Work
    {
        int64_t bytesHanded = 0;   // stream bytes given to libjpeg, the tables' included
        int64_t scans = 0;         // start-of-scan markers libjpeg reached
    };

    /** libjpeg holds at most `limits.bytesBesideThePicture` beside the rows it
        writes (a multi-scan stream's coefficients among them); the scans of
        each stream are priced with `limits.jpegPasses`. */
    explicit EmbeddedJpegDecoder (const ReadLimits& limits);
    ~EmbeddedJpegDecoder();

    /** Reads the shared tables: false unless they are a tables-only stream. */
    bool readTables (const void* data, size_t size);

    /** Decodes one stream into `rows`, which holds the frame's rows (the taller of
        its heights) `lineStride` bytes apart. After anything but `decoded` the
        decoder is spent. */
    Outcome decode (const void* data, size_t size, const Frame& frame, uint8_t* rows, size_t lineStride);

    /** The first half of decode: reads the stream's header and judges it, decoding
        nothing (`decoded` means it may be decoded). Its bytes must stay where they
        are until finish() has decoded it or abandon() has let it go. */
    Outcome start (const void* data, size_t size, const Frame& frame);

    /** Decodes the stream start() admitted, as decode does. */
    Outcome finish (uint8_t* rows, size_t lineStride);

    /** Lets a started stream go undecoded; the shared tables stay. */
    void abandon();

    const Work& work() const noexcept { return done; }
    uint32_t statedWidth() const noexcept { return stated[0]; }
    uint32_t statedHeight() const noexcept { return stated[1]; }

    EmbeddedJpegDecoder (const EmbeddedJpegDecoder&) = delete;
    EmbeddedJpegDecoder& operator= (const EmbeddedJpegDecoder&) = delete;

private:
    struct State;
    Outcome judgeStream (const uint8_t* data, size_t size, const Frame& frame);
    Outcome decodeStream (uint8_t* rows, size_t lineStride);
    Outcome afterward (Outcome outcome);

    ReadLimits limits;
    std::unique_ptr<State> state;
    Work done;
    uint32_t stated[2] {};
};
