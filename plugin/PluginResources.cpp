#include "plugin/HostInterface.h"

// The registration a host reads before it ever calls the plug-in: what kind of
// filter this is, its name and category, the modes it works in, and the
// terminology that lets a host record a step with our settings. Built at
// compile time so the exported blob is plain constant data.

namespace
{
using hostapi::ResourceBlob;

class BlobWriter
{
public:
    constexpr void u8 (unsigned v) { blob.bytes[position++] = (std::uint8_t) v; }
    constexpr void u16 (unsigned v) { u8 (v & 0xff), u8 ((v >> 8) & 0xff); }
    constexpr void u32 (std::uint32_t v) { u16 (v & 0xffff), u16 (v >> 16); }
    constexpr void code (const char (&c)[5]) { for (int i = 0; i < 4; ++i) u8 ((unsigned char) c[i]); }

    template <size_t N>
    constexpr void text (const char (&t)[N], bool withZero)
    {
        for (size_t i = 0; i + 1 < N; ++i)
            u8 ((unsigned char) t[i]);
        if (withZero)
            u8 (0);
    }

    template <size_t N>
    constexpr void pascal (const char (&t)[N])
    {
        u8 (N - 1);
        text (t, false);
    }

    /** A Pascal string padded to an even total, as the terminology lays them out. */
    template <size_t N>
    constexpr void paddedPascal (const char (&t)[N])
    {
        pascal (t);
        if (N % 2 == 1)
            u8 (0);
    }

    constexpr void align4() { while (position % 4 != 0) u8 (0); }

    constexpr void patch32 (size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            blob.bytes[at + (size_t) i] = (std::uint8_t) (v >> (8 * i));
    }

    /** Vendor, key, id 0, length, then whatever body writes, padded to 4 bytes. */
    template <typename Body>
    constexpr void property (const char (&key)[5], Body&& body)
    {
        code ("8BIM");
        code (key);
        u32 (0);
        const auto lengthAt = position;
        u32 (0);
        const auto start = position;
        body (*this);
        patch32 (lengthAt, (std::uint32_t) (position - start));
        align4();
    }

    ResourceBlob blob {};
    size_t position = 0;
};

constexpr std::uint8_t filterCaseFlags[] = { 6, 14, 14, 6, 14, 6, 14 };

constexpr ResourceBlob buildResources()
{
    BlobWriter w;
    constexpr size_t headerSize = 28;
    w.code ("CRSD");
    w.u32 (1);
    w.u32 (16000);
    w.position = headerSize;

    const auto listStart = w.position;
    w.u32 (0);
    w.u32 (11);
    w.property ("kind", [] (BlobWriter& b) { b.code ("8BFM"); });
    w.property ("name", [] (BlobWriter& b) { b.pascal ("Corvella Pro..."); });
    w.property ("catg", [] (BlobWriter& b) { b.pascal ("Vantoro"); });
    w.property ("vers", [] (BlobWriter& b) { b.u32 (0x00040000); });
    w.property ("8664", [] (BlobWriter& b) { b.text ("PluginMain", true); });
    w.property ("mode", [] (BlobWriter& b) { b.u8 (0x50), b.u8 (0x00); });
    w.property ("hstm", [] (BlobWriter& b) {
        b.u32 (0);
        b.code ("Qelt");
        b.code ("Qelt");
        b.u16 (16000);
        b.text ("7f3c2a91-5e4d-4b8a-9c61-0d2e8b4f1a37", true);
    });
    w.property ("enbl", [] (BlobWriter& b) {
        b.text ("in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) || PSHOP_ImageDepth == 16", false);
    });
    w.property ("ms32", [] (BlobWriter& b) { b.u32 (2000000), b.u32 (2000000); });
    w.property ("flly", [] (BlobWriter& b) { b.u32 (0x80); });
    w.property ("fici", [] (BlobWriter& b) {
        // Per filter case: input handling, output handling, flags, a reserved byte.
        for (const auto flags : filterCaseFlags)
            b.u8 (1), b.u8 (1), b.u8 (flags), b.u8 (0);
    });
    const auto listSize = w.position - listStart;

    const auto termsStart = w.position;
    w.u8 (1), w.u8 (0), w.u16 (0), w.u16 (0);
    w.u16 (1);
    w.paddedPascal ("Vantoro");
    w.paddedPascal ("Corvella Pro");
    w.code ("Qelt");
    w.u16 (1), w.u16 (1);
    w.u16 (1);
    w.paddedPascal ("Corvella Pro");
    w.paddedPascal ("Corvella Pro");
    w.code ("Qelt");
    w.code ("Qelt");
    w.code ("null");
    w.paddedPascal ("");
    w.u16 (0);
    w.code ("#ImR");
    w.paddedPascal ("");
    w.u16 (0);
    w.u16 (0);
    w.u16 (0), w.u16 (0), w.u16 (0);
    const auto termsSize = w.position - termsStart;

    w.patch32 (12, (std::uint32_t) listStart);
    w.patch32 (16, (std::uint32_t) listSize);
    w.patch32 (20, (std::uint32_t) termsStart);
    w.patch32 (24, (std::uint32_t) termsSize);
    return w.blob;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const hostapi::ResourceBlob PluginResources = buildResources();
