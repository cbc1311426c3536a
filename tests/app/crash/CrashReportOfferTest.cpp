/*
 * Follows crash reports from a temporary folder through the question to the user, the upload
 * thread and the record of names already offered. Each test fills the folder, scripts the answer,
 * adjusts the settings and only then builds an offer. One fixture replaces the sender with a
 * recorder, so the decision can be tested without a network; the derived one posts to a local
 * server with the product's sender. An upload must be waited for before its result is read. A name
 * is recorded once it has been offered, whatever the answer or the upload's outcome.
 */
#include "LoopbackServer.h"
#include "TestSupport.h"
#include "app/crash/CrashReportOffer.h"
#include "app/crash/CrashReportSender.h"
#include "core/SettingsStore.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{
/** A report folder and record in a temporary place, the offer's settings
    pointing at them and a sender that records what it was given. */
struct CrashReportFixture : ::testing::Test
{
    // One call of the recording sender. The thread id is kept so that a test can show the upload
    // ran somewhere other than on the thread that asked.
    struct Sent
    {
        SxEmailCrashesThread::Upload upload;
        std::thread::id thread;
    };

    void SetUp() override
    {
        ASSERT_TRUE (dumps().createDirectory());
        settings.dumpFolder = dumps();
        settings.record = root.file ("Crashes.plist");
        settings.uploadUrl = "https://reports.example.invalid/style/js/emailcrashvtwo.php";
        settings.appName = "Corvella Pro";
        // This runs on the upload thread while the test thread may be reading the list, hence the
        // lock. Returning true is what makes wasSent() report success.
        settings.send = [this] (const SxEmailCrashesThread::Upload& upload, const std::atomic<bool>&) {
            const std::lock_guard<std::mutex> lock (sentLock);
            sent.push_back ({ upload, std::this_thread::get_id() });
            return true;
        };
    }

    juce::File dumps() const { return root.file ("CrashDumps"); }

    // The explicit line ending keeps the bytes on disk equal to the given text, which the
    // multipart test relies on when it compares the uploaded content. The check is an EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    juce::File addDump (const juce::String& name, const juce::String& text = "crash report\nsignal: 11 SIGSEGV\n")
    {
        const auto file = dumps().getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

    // Reads the file from disk each time, so it shows what the offer really saved and not a value
    // held in memory.
    juce::String recordText()
    {
        SxPropertyValues values;
        EXPECT_TRUE (SettingsStore::readFile (settings.record, values));
        return values.getValue (CrashReportOffer::recordKey);
    }

    void writeRecord (const juce::String& text)
    {
        SettingsStore::Options options;
        options.millisecondsBeforeSaving = -1;
        SettingsStore store (settings.record, options);
        store.setValue (CrashReportOffer::recordKey, text);
        // The save is explicit and asserted because the offer built afterwards has to find this
        // text on disk.
        ASSERT_TRUE (store.save());
    }

    // Returns a copy made under the lock, so the caller can inspect it while an upload thread
    // might still be adding to the original.
    std::vector<Sent> sentNow()
    {
        const std::lock_guard<std::mutex> lock (sentLock);
        return sent;
    }

    // Call this only after an offer that is sending, since a declined one has no upload. A failed
    // assertion leaves this helper but not the calling test, which carries on with its next line.
    static void waitFor (CrashReportOffer& offer)
    {
        auto* upload = offer.getUpload();
        ASSERT_NE (upload, nullptr);
        ASSERT_TRUE (upload->waitForThreadToExit (10000));
    }

    // Members are destroyed in reverse order, so the temporary folder goes last. An offer is a
    // local of the test body and is gone before any of them, which matters because the sender uses
    // the lock and the list.
    testsupport::TempFolder root;
    testsupport::RecordingMessageBox boxes;
    CrashReportOffer::Settings settings;
    std::mutex sentLock;
    std::vector<Sent> sent;
};

// The names differ in their time part, 211740 before 221740. The tests expect the earlier one to
// be uploaded and to stand first in the record.
const juce::String first ("CorvellaPro-20261214-211740-4242.crash");
const juce::String second ("CorvellaPro-20261214-221740-5151.crash");
} // namespace

TEST_F (CrashReportFixture, TwoNewReportsOneQuestionFirstSentBothRecorded)
{
    const auto firstFile = addDump (first);
    addDump (second);
    boxes.answers = { true };

    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::sending);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].title, "Send Crash Report?");
    const auto& question = boxes.shown[0].message;
    EXPECT_TRUE (question.startsWith ("We detected that a Vantoro App crashed the last time it ran. "
                                      "Would you like to send the crash report?"));
    EXPECT_TRUE (question.contains (first));
    EXPECT_TRUE (question.contains (second));
    // It says what goes where, and that nothing goes without OK.
    EXPECT_TRUE (question.contains ("reports.example.invalid"));
    EXPECT_TRUE (question.contains ("call stack"));
    EXPECT_TRUE (question.contains ("Cancel sends nothing"));

    // The offer returns while the upload may still be running. Without this wait the list could
    // still be empty when it is copied.
    waitFor (offer);
    const auto uploads = sentNow();
    ASSERT_EQ (uploads.size(), 1u);
    EXPECT_EQ (uploads[0].upload.dump, firstFile);
    EXPECT_EQ (uploads[0].upload.url, settings.uploadUrl);
    EXPECT_EQ (uploads[0].upload.appName, "Corvella Pro");
    EXPECT_TRUE (uploads[0].upload.systemDescription.startsWith ("App Architecture : "));
    // Off the thread that asked.
    EXPECT_NE (uploads[0].thread, std::this_thread::get_id());
    EXPECT_TRUE (offer.getUpload()->wasSent());

    // Both names are recorded although only the first report was uploaded. The second was named in
    // the same question, so it is not asked about again.
    EXPECT_EQ (recordText(), first + "/" + second + "/");
    // The reports stay.
    EXPECT_EQ (dumps().getNumberOfChildFiles (juce::File::findFiles), 2);

    // The next start has nothing new to ask about.
    CrashReportOffer later (settings);
    EXPECT_EQ (later.offerCrashReport(), CrashReportOffer::Outcome::nothingNew);
    EXPECT_EQ (boxes.shown.size(), 1u);
}

TEST_F (CrashReportFixture, DeclinedSendsNothingAndStillRecords)
{
    addDump (first);
    boxes.answers = { false };

    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::declined);
    EXPECT_EQ (boxes.shown.size(), 1u);
    // A refusal creates no upload object at all, so there is no thread to wait for.
    EXPECT_EQ (offer.getUpload(), nullptr);
    EXPECT_TRUE (sentNow().empty());
    EXPECT_EQ (recordText(), first + "/");

    CrashReportOffer later (settings);
    EXPECT_EQ (later.offerCrashReport(), CrashReportOffer::Outcome::nothingNew);
    EXPECT_EQ (boxes.shown.size(), 1u);
}

TEST_F (CrashReportFixture, WithoutAnAddressNothingIsAskedOrWritten)
{
    addDump (first);
    settings.uploadUrl = {};
    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::off);
    EXPECT_TRUE (boxes.shown.empty());
    // With no address the record is left unwritten, so the report still counts as new.
    EXPECT_FALSE (settings.record.exists());
}

TEST_F (CrashReportFixture, EmptyFolderAsksNothing)
{
    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::nothingNew);
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_FALSE (settings.record.exists());
}

TEST_F (CrashReportFixture, RecordHoldsExactNames)
{
    // A recorded name that holds a new one inside it does not hide it.
    const juce::String shortName ("CorvellaPro-20261214-211740-42.crash");
    const juce::String longName ("CorvellaPro-20261214-211740-4242.crash");
    addDump (shortName);
    addDump (longName);
    // The record splits into two names, one starting with x and the long one. A plain text search
    // would find the short name inside the first and wrongly treat it as already offered. The long
    // name is truly recorded, so the question should list just the short one.
    writeRecord ("xCorvellaPro-20261214-211740-42.crash/" + longName + "/");
    boxes.answers = { false };

    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::declined);
    ASSERT_EQ (boxes.shown.size(), 1u);
    // The indent and the line break pin the name to a whole line of the list, so a longer name
    // containing it could not satisfy the check.
    EXPECT_TRUE (boxes.shown[0].message.contains ("    " + shortName + "\n"));
    EXPECT_FALSE (boxes.shown[0].message.contains (longName));
    // Names of reports no longer there are dropped; both present ones are kept.
    EXPECT_EQ (recordText(), shortName + "/" + longName + "/");
}

TEST_F (CrashReportFixture, OnlyReportsAreOffered)
{
    // Other programs' files in the shared folder, and sub-folders, are not ours to send.
    addDump ("other.dmp");
    addDump ("notes.txt");
    ASSERT_TRUE (dumps().getChildFile ("sub").createDirectory());
    // This file has a valid report name, so it stays out of the offer only because sub-folders are
    // not searched.
    ASSERT_TRUE (dumps().getChildFile ("sub").getChildFile (first).replaceWithText ("x"));
    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::nothingNew);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (CrashReportFixture, GoingAwayCancelsAndWaitsForTheUpload)
{
    addDump (first);
    boxes.answers = { true };
    // The sender sets these on the upload thread and the test reads them on its own, so they are
    // atomic. They are captured by reference and therefore declared ahead of the offer, which has
    // to end first.
    std::atomic<bool> started { false }, sawCancel { false };
    settings.send = [&] (const SxEmailCrashesThread::Upload&, const std::atomic<bool>& cancel) {
        started = true;
        // The loop ends only on a cancel, so an offer that went away without requesting one would
        // leave this test hanging.
        while (! cancel.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        // Still reading the offer's data after the cancel: the owner must wait.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        sawCancel = true;
        return false;
    };
    {
        // The inner block is there for its closing brace: destroying the offer is the step under
        // test.
        CrashReportOffer offer (settings);
        EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::sending);
        // The question returned while the upload still runs.
        while (! started.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        EXPECT_FALSE (offer.getUpload()->hasFinished());
    }
    // The flag is set about 200 milliseconds after the cancel. Finding it true right after the
    // block shows that the destructor waited for the thread; one that merely asked for the cancel
    // would leave it false.
    EXPECT_TRUE (sawCancel.load());
}

TEST (CrashReportRecord, NamesAreDelimitedAndExact)
{
    struct Case
    {
        const char* text;
        juce::StringArray names;
    };
    // A name counts only when a slash ends it. Empty pieces between two slashes are skipped and
    // repeats collapse into one, so the doubled a.crash gives a single name.
    const Case cases[] = {
        { "", {} },
        { "a.crash/", { "a.crash" } },
        { "a.crash/b.crash/", { "a.crash", "b.crash" } },
        { "a.crash//b.crash/", { "a.crash", "b.crash" } },
        { "a.crash/a.crash/", { "a.crash" } },
        // A cut-off last name is not a whole name.
        { "a.crash/b.cra", { "a.crash" } },
        // The old form (names joined with nothing between) holds no whole name.
        { "a.crashb.crash", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CrashReportOffer::parseRecord (c.text), c.names) << c.text;
    EXPECT_EQ (CrashReportOffer::formatRecord ({ "a.crash", "b.crash" }), "a.crash/b.crash/");
    // A space and a two-byte UTF-8 letter must survive writing and reading back. The pointer type
    // tells the string class that the bytes are UTF-8, since its plain constructor expects ASCII.
    const juce::StringArray unusual { "x y.crash", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9.crash")) };
    EXPECT_EQ (CrashReportOffer::parseRecord (CrashReportOffer::formatRecord (unusual)), unusual);
}

TEST (CrashReportRecord, ProductAddressIsOffUntilConfigured)
{
    const auto settings = CrashReportOffer::productSettings ("Corvella Pro", nullptr);
    EXPECT_TRUE (settings.uploadUrl.isEmpty());
    EXPECT_EQ (settings.record.getFileName(), "Crashes.plist");
    // The record lies beside the dump folder and not inside it, so it is never among the files
    // searched for reports.
    EXPECT_EQ (settings.record.getParentDirectory(), settings.dumpFolder.getParentDirectory());
    EXPECT_EQ (settings.dumpFolder.getFileName(), "CrashDumps");
    EXPECT_EQ (settings.dumpFolder.getParentDirectory().getFileName(), "VantoroCommon");
}

namespace
{
/** The offer with the product's own sender, against the local web server. */
struct CrashReportUploadFixture : CrashReportFixture
{
    void SetUp() override
    {
        // The base set-up comes first because it installs the made-up address and the recording
        // sender. Run last, it would overwrite the server's address and the real sender set below.
        CrashReportFixture::SetUp();
        ASSERT_TRUE (server.isListening());
        server.answer (CrashReportOffer::uploadPage, { 200, "thanks" });
        settings.uploadUrl = server.url (CrashReportOffer::uploadPage);
        settings.send = sendCrashReport;
    }

    // The server belongs to the derived fixture, so it outlives an offer made in a test body, and
    // an upload still running when the offer is destroyed has something to talk to.
    testsupport::LoopbackServer server;
};
} // namespace

TEST_F (CrashReportUploadFixture, ConsentPostsTheFirstReportAsMultipart)
{
    const juce::String firstText ("crash report\nsignal: 11 SIGSEGV\naddress: 0x0000000000000000\nframes:\nx\nend\n");
    addDump (first, firstText);
    addDump (second);
    boxes.answers = { true };

    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::sending);
    EXPECT_EQ (boxes.shown.size(), 1u);
    waitFor (offer);
    EXPECT_TRUE (offer.getUpload()->wasSent());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, CrashReportOffer::uploadPage);
    const auto* dump = request.part ("crashdump");
    ASSERT_NE (dump, nullptr);
    EXPECT_EQ (dump->fileName, first.toStdString());
    EXPECT_EQ (dump->contentType, "text/plain");
    // The whole text must arrive unchanged, line breaks included. Each part is checked for null
    // before it is read because a missing one would otherwise crash the test.
    EXPECT_EQ (dump->content, firstText.toStdString());
    ASSERT_NE (request.part ("message"), nullptr);
    EXPECT_EQ (request.part ("message")->content, "Corvella Pro");
    ASSERT_NE (request.part ("filename"), nullptr);
    EXPECT_EQ (request.part ("filename")->content, first.toStdString());
    ASSERT_NE (request.part ("sysinfo"), nullptr);
    const juce::String sysinfo (request.part ("sysinfo")->content);
    EXPECT_TRUE (sysinfo.startsWith ("App Architecture : "));
    // The leading line break shows that the system name starts a line of its own after the
    // architecture.
    EXPECT_TRUE (sysinfo.contains ("\r\nOS Name : "));
    EXPECT_FALSE (sysinfo.containsIgnoreCase ("windows"));

    EXPECT_EQ (recordText(), first + "/" + second + "/");
}

TEST_F (CrashReportUploadFixture, WithoutConsentNothingIsSent)
{
    addDump (first);
    addDump (second);
    boxes.answers = { false };

    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::declined);
    // Long enough for a request that was wrongly started to arrive.
    juce::Thread::sleep (300);
    EXPECT_EQ (server.requestCount(), 0u);
    EXPECT_EQ (recordText(), first + "/" + second + "/");
}

TEST_F (CrashReportUploadFixture, AServerErrorIsNotTakenForSuccess)
{
    addDump (first);
    boxes.answers = { true };
    // This replaces the success answer from the set-up for the same page, and must happen before
    // the offer starts its upload.
    server.answer (CrashReportOffer::uploadPage, { 500, "broken" });

    CrashReportOffer offer (settings);
    EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::sending);
    waitFor (offer);
    // One request did arrive, so the failure below comes from the status 500 and not from a
    // connection that was never made.
    EXPECT_EQ (server.requestCount(), 1u);
    EXPECT_FALSE (offer.getUpload()->wasSent());
    // Offered once all the same.
    EXPECT_EQ (recordText(), first + "/");
}

TEST_F (CrashReportUploadFixture, OnlyHttpsAddressesAreOffered)
{
    addDump (first);
    // The scripted answer is yes, so consent is not what holds these uploads back. The same report
    // serves all three addresses: a rejected address writes no record, otherwise the second pass
    // would report nothing new instead of off.
    boxes.answers = { true };
    for (const char* url : { "http://reports.example.invalid/style/js/emailcrashvtwo.php",
                             "ftp://127.0.0.1/style/js/emailcrashvtwo.php",
                             "file:///tmp/emailcrashvtwo.php" })
    {
        settings.uploadUrl = url;
        CrashReportOffer offer (settings);
        EXPECT_EQ (offer.offerCrashReport(), CrashReportOffer::Outcome::off) << url;
    }
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (server.requestCount(), 0u);
    EXPECT_FALSE (settings.record.exists());
}
