/*
 * A recording function stands in for the launcher: a set address reaches it and reports success,
 * while a blank one, even of spaces, is refused before the launch.
 */
#include "app/ui/LinkOpener.h"

#include <gtest/gtest.h>

TEST (LinkOpener, OpensConfiguredAddressesThroughItsLauncherAndEmptyOnesNotAtAll)
{
    LinkOpener links;
    juce::StringArray opened;
    links.launch = [&] (const juce::URL& url)
    {
        opened.add (url.toString (true));
        return true;
    };
    links.productsPageUrl = "https://example.com/products";
    links.infoPageUrl = "  ";
    EXPECT_TRUE (links.openProductsPage());
    EXPECT_FALSE (links.openInfoPage());
    EXPECT_FALSE (links.open ({}));
    EXPECT_EQ (opened, juce::StringArray ("https://example.com/products"));
}
