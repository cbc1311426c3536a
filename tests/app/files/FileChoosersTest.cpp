/*
 * Checks how a save name gets its extension: one test derives a default from the dialog's filter
 * patterns, the other appends a given extension to a typed name that has none.
 */
#include "app/files/FileChoosers.h"

#include <gtest/gtest.h>

TEST (FileChoosers, ASaveDialogCompletesTheOnePatternsExtensionElsePng)
{
    struct Case { const char* patterns; const char* extension; };
    // Empty pieces after a trailing separator don't count as a second pattern, so "*.cvp;" still
    // yields cvp.
    const Case cases[] = {
        { "*.cvp;", "cvp" },                     // the project save gets its own extension
        { " '*.cvp' ", "cvp" },
        { "*.jpg;*.jpeg;*.png;*.tif", "png" },  // several patterns: the default
        { "*.*", "png" },                         // nothing left beyond asterisks and dots
        { "*", "png" },
        { "", "png" },
        { "\"*.a;b\",", "a;b" },                  // quotation marks group
    };
    for (const auto& c : cases)
        EXPECT_EQ (FileChoosers::defaultSaveExtension (c.patterns), c.extension) << c.patterns;
}

TEST (FileChoosers, ATypedNameWithoutExtensionIsCompleted)
{
    EXPECT_EQ (FileChoosers::completeExtension ("/home/u/my project", "cvp"), "/home/u/my project.cvp");
    EXPECT_EQ (FileChoosers::completeExtension ("/home/u/photo.JPG", "png"), "/home/u/photo.JPG");
    // Only the last path component counts: the dot in the folder u.d is no extension.
    EXPECT_EQ (FileChoosers::completeExtension ("/home/u.d/photo", "png"), "/home/u.d/photo.png");
    // An empty name stays empty instead of becoming ".png".
    EXPECT_EQ (FileChoosers::completeExtension ("", "png"), "");
}
