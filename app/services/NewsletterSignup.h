#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** The newsletter sign-up request, shared by the sign-up dialog and the info
    wizard: the address and a message go by POST to the maker's newsletter
    address, on a worker thread, and the server's real answer comes back on
    the message thread. */
namespace newsletter
{
/** The longest address the field takes (the limit of an e-mail address). */
constexpr int longestAddress = 254;
/** What the field lets through: the characters of an e-mail address. */
inline constexpr const char* addressCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.@!#$%&'*+-/=?^_`{|}~";

/** A plain check before anything is sent: one '@' with something before it,
    a domain of dot-separated labels after it (at least one dot, no empty
    label), only address characters, at most 254 of them. */
bool isPlausibleAddress (const juce::String& address);

/** The request's address below a base address ("" when the base is empty). */
juce::String requestUrl (const juce::String& baseUrl);

/** The message the dialog sends: "InApp Email Signup:" directly followed by the name. */
juce::String dialogMessage (const juce::String& appName);

struct Answer
{
    /** True only for a 2xx answer. */
    bool registered = false;
    /** "Registered", or what went wrong: the server's own text where it gave one. */
    juce::String text;
};

/** Sends the request (blocking; never call on the message thread). */
Answer send (const juce::String& url, const juce::String& email, const juce::String& message,
             const std::atomic<bool>* cancel);
} // namespace newsletter

/** One sign-up request on its own thread. The answer is handed to onDone on
    the message thread; destroying the object first cancels the request and
    waits for the thread, and onDone is then never called. */
class SubmitEmailThread : public juce::Thread, private juce::AsyncUpdater
{
public:
    using Done = std::function<void (const newsletter::Answer&)>;

    SubmitEmailThread (const juce::String& url, const juce::String& email, const juce::String& message, Done onDone,
                       const juce::String& threadName = "SubmitEmailThread");
    ~SubmitEmailThread() override;

    void run() override;
    bool isFinished() const noexcept { return finished; }
    const juce::String email, message;

private:
    void handleAsyncUpdate() override;

    const juce::String url;
    Done onDone;
    newsletter::Answer answer;
    std::atomic<bool> cancelled { false };
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubmitEmailThread)
};
