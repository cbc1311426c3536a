/*
 * Checks the chooser's image patterns and their rewriting for matchers that respect case.
 */
#include "kit/dialogs/ImageFileChooser.h"

#include <gtest/gtest.h>

TEST (ImageFileChooser, PatternsMatchExtensionsInAnyCase)
{
    EXPECT_EQ (juce::String (imageFilePatterns), "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    // Each letter becomes a set of both its cases, while the star, dot and semicolon pass through
    // unchanged.
    EXPECT_EQ (caseInsensitivePatterns ("*.jpg;*.tif"), "*.[jJ][pP][gG];*.[tT][iI][fF]");

    // JUCE's own dialog filters with a WildcardFileFilter, which ignores case.
    juce::WildcardFileFilter filter (imageFilePatterns, "*", "images");
    for (auto* name : { "a.JPG", "b.Jpeg", "c.png", "d.TIFF", "e.tif" })
        EXPECT_TRUE (filter.isFileSuitable (juce::File ("/tmp").getChildFile (name))) << name;
    EXPECT_FALSE (filter.isFileSuitable (juce::File ("/tmp/f.gif")));
}
