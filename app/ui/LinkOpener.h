#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens the maker's web pages. The addresses are configuration values (an
    empty one opens nothing), and the opening itself goes through a function
    that tests replace, since a headless machine has no browser. */
class LinkOpener
{
public:
    using Launch = std::function<bool (const juce::URL&)>;

    LinkOpener();

    /** Opens url when it is not empty; false when nothing was opened. */
    bool open (const juce::String& url) const;
    bool openProductsPage() const { return open (productsPageUrl); }
    bool openInfoPage() const { return open (infoPageUrl); }

    juce::String productsPageUrl { "https://www.vantoro.example/products" };
    juce::String infoPageUrl { "https://www.vantoro.example/corvella-pro/info" };
    Launch launch;
};
