/*
 * Checks e-mail addresses and posts the sign-up form from a worker thread. run() blocks in
 * newsletter::send and stores the answer, then an async update brings control back to the message
 * thread, where handleAsyncUpdate passes the answer to onDone. The cancelled flag links the
 * destructor to a request still in progress.
 */
#include "app/services/NewsletterSignup.h"

#include "app/services/ServiceFetch.h"
#include "app/services/ServiceFiles.h"

namespace newsletter
{
namespace
{
/** A server's own message is shown only when it is short text. */
constexpr int longestShownAnswer = 200;
} // namespace

bool isPlausibleAddress (const juce::String& address)
{
    if (address.isEmpty() || address.length() > longestAddress || ! address.containsOnly (addressCharacters))
        return false;
    const int at = address.indexOfChar ('@');
    if (at <= 0 || address.lastIndexOfChar ('@') != at)
        return false;
    const auto domain = address.substring (at + 1);
    if (! domain.containsChar ('.'))
        return false;
    juce::StringArray labels;
    labels.addTokens (domain, ".", {});
    if (domain.startsWithChar ('.') || domain.endsWithChar ('.') || domain.contains (".."))
        return false;
    for (const auto& label : labels)
        if (label.isEmpty() || ! label.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"))
            return false;
    return true;
}

juce::String requestUrl (const juce::String& baseUrl)
{
    // An empty result makes send() answer "not available" without making a request.
    return baseUrl.isEmpty() ? juce::String() : baseUrl + "/style/js/newsletterparams.php";
}

juce::String dialogMessage (const juce::String& appName)
{
    return "InApp Email Signup:" + appName;
}

Answer send (const juce::String& url, const juce::String& email, const juce::String& message,
             const std::atomic<bool>* cancel)
{
    Answer result;
    if (url.isEmpty())
    {
        result.text = "The newsletter sign-up is not available.";
        return result;
    }
    const auto response = net::httpPostForm (url.toStdString(),
                                             { { "email", email.toStdString() }, { "message", message.toStdString() } },
                                             servicefetch::options (cancel, servicefetch::largestText));
    if (response.succeeded())
    {
        result.registered = true;
        result.text = "Registered";
        return result;
    }
    const auto said = servicefiles::textFromBody (response.body).trim();
    // A body that is empty, longer than 200 characters or contains '<', as an HTML page would,
    // gives way to the fetch's own error text.
    if (response.status != 0 && said.isNotEmpty() && said.length() <= longestShownAnswer && ! said.containsChar ('<'))
        result.text = "The sign-up failed: " + said;
    else
        result.text = "The sign-up failed: " + juce::String (response.error);
    return result;
}
} // namespace newsletter

SubmitEmailThread::SubmitEmailThread (const juce::String& u, const juce::String& e, const juce::String& m, Done done,
                                      const juce::String& threadName)
    : juce::Thread (threadName), email (e), message (m), url (u), onDone (std::move (done))
{
}

SubmitEmailThread::~SubmitEmailThread()
{
    // The flag goes up before the wait so that the fetch can end early. The pending update is
    // cancelled last, because run() may trigger one right up to its end.
    cancelled = true;
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

void SubmitEmailThread::run()
{
    answer = newsletter::send (url, email, message, &cancelled);
    triggerAsyncUpdate();
}

void SubmitEmailThread::handleAsyncUpdate()
{
    // run() triggers the update as its last step, so this wait is short, and the thread has exited
    // before onDone can destroy the object.
    waitForThreadToExit (-1);
    finished = true;
    if (onDone != nullptr)
    {
        // onDone may destroy this object: nothing of it is used afterwards.
        auto done = onDone;
        done (answer);
    }
}
