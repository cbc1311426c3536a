/*
 * Checks a strict UTF-8 test on raw bytes and the conversion built around it, which reads bytes as
 * UTF-8 when they are well formed and otherwise takes each one as a Latin-1 character.
 */
#include "core/StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (StrictUtf8, AcceptsWellFormedTextAndRefusesEveryOtherForm)
{
    struct Case { std::string bytes; bool valid; const char* what; };
    // The cases sit on both sides of each boundary: U+D7FF and U+E000 pass while the surrogates
    // between them fail. The zero byte needs an explicit length, or the string would end before
    // it.
    const Case cases[] = {
        { "", true, "empty" },
        { "plain", true, "ASCII" },
        { "\xc3\xa9", true, "two bytes (e acute)" },
        { "\xe2\x82\xac", true, "three bytes (euro)" },
        { "\xf0\x9f\x8e\xa8", true, "four bytes" },
        { "\xed\x9f\xbf", true, "last before the surrogates" },
        { "\xee\x80\x80", true, "first after the surrogates" },
        { "\xf4\x8f\xbf\xbf", true, "U+10FFFF" },
        { std::string ("a\0b", 3), true, "a zero byte" },
        { "\xc1\xa9", false, "overlong 'i' in two bytes" },
        { "\xc0\x80", false, "overlong zero" },
        { "\xe0\x80\xaf", false, "overlong '/' in three bytes" },
        { "\xe0\x9f\xbf", false, "overlong U+07FF in three bytes" },
        { "\xf0\x80\x80\xaf", false, "overlong '/' in four bytes" },
        { "\xf0\x8f\xbf\xbf", false, "overlong U+FFFF in four bytes" },
        { "\xed\xa0\x80", false, "high surrogate" },
        { "\xed\xbf\xbf", false, "low surrogate" },
        { "\xf4\x90\x80\x80", false, "above U+10FFFF" },
        { "\xf5\x80\x80\x80", false, "lead byte F5" },
        { "\xff", false, "byte FF" },
        { "\x80", false, "stray continuation" },
        { "\xc3", false, "cut after the lead byte" },
        { "\xe2\x82", false, "cut inside three bytes" },
        { "\xe2\x28\xa1", false, "bad continuation" },
        { "ok\xc3(", false, "lead byte before ASCII" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

TEST (StrictUtf8, RefusedTextIsKeptByteForByteAsLatin1)
{
    // Starts as true, so the call itself must set it to false.
    bool valid = true;
    const auto text = stringFromUtf8OrLatin1 ("\xc1\xa9x", 3, &valid);
    EXPECT_FALSE (valid);
    ASSERT_EQ (text.length(), 3);
    // Read leniently, c1 a9 would be the letter i (1 * 64 + 41 = 105). Instead each byte becomes
    // the character of the same number.
    EXPECT_EQ (text[0], (juce::juce_wchar) 0xc1);
    EXPECT_EQ (text[1], (juce::juce_wchar) 0xa9);
    EXPECT_EQ (text[2], (juce::juce_wchar) 'x');
    // Written out again, it is well-formed UTF-8 of exactly those characters.
    EXPECT_STREQ (text.toRawUTF8(), "\xc3\x81\xc2\xa9x");

    valid = true;
    // Well-formed input takes the other path: three bytes give the single character U+20AC, not
    // three.
    EXPECT_EQ (stringFromUtf8OrLatin1 ("\xe2\x82\xac", 3, &valid), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")));
    EXPECT_TRUE (valid);
}
