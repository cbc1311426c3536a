/*
 * Exercises the HTTP client against a real server on the loopback interface, plus the address,
 * link and form-encoding rules as plain function calls. The network tests share one pattern:
 * register an answer for a path, send a request through the client, then check both the returned
 * response and what the server recorded. Checking both ends tells a request that was refused
 * before sending from one that was sent and failed. The server belongs to the fixture, and
 * GoogleTest builds a new fixture for each test, so answers and request counts never carry over.
 */
#include "core/net/HttpClient.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testsupport::LoopbackServer;

namespace
{
// A slow answer is held back until the server stops (at the end of the test),
// so only the client's own time-out or cancel can end the request.
constexpr int answerHeldMs = 10 * 60 * 1000;

struct AddressCase
{
    const char* url;
    bool allowed;
};

// Has no members of its own: TEST_P needs a fixture class that carries the parameter type.
class WebAddressRule : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P (WebAddressRule, HttpsEverywhereHttpOnlyForLiteralLoopback)
{
    std::string why;
    // The reason must be filled in exactly when the address is refused, so an accepted address has
    // to leave the string empty. The URL is streamed because the generated test names only carry
    // an index.
    EXPECT_EQ (net::isAllowedWebAddress (GetParam().url, &why), GetParam().allowed) << GetParam().url;
    EXPECT_EQ (why.empty(), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P (
    Table, WebAddressRule,
    ::testing::Values (AddressCase { "https://news.example.com/list.txt", true },
                       AddressCase { "HTTPS://news.example.com/", true },
                       AddressCase { "https://127.0.0.1/x", true },
                       AddressCase { "http://127.0.0.1:8080/list.txt", true },
                       AddressCase { "http://[::1]:8080/list.txt", true },
                       AddressCase { "http://news.example.com/list.txt", false },
                       AddressCase { "http://localhost/list.txt", false },
                       AddressCase { "http://127.0.0.2/", false },
                       AddressCase { "http://127.0.0.1.example.com/", false },
                       // The host is example.com; 127.0.0.1 is only a user name.
                       AddressCase { "http://127.0.0.1@example.com/", false },
                       AddressCase { "ftp://127.0.0.1/list.txt", false },
                       AddressCase { "file:///etc/passwd", false },
                       AddressCase { "gopher://example.com/", false },
                       AddressCase { "javascript:alert(1)", false },
                       AddressCase { "news.example.com/list.txt", false },
                       AddressCase { "", false },
                       AddressCase { "https://", false }));

// A looser rule than the one for requests: plain http to an outside host is refused for a request
// but accepted for a link. A bare host name without a scheme fails both.
TEST (WebLinks, OnlyHttpAndHttpsLinksOpen)
{
    EXPECT_TRUE (net::isOpenableWebLink ("https://example.com/page"));
    EXPECT_TRUE (net::isOpenableWebLink ("http://example.com/page"));
    EXPECT_FALSE (net::isOpenableWebLink ("file:///home/user/.ssh/id_rsa"));
    EXPECT_FALSE (net::isOpenableWebLink ("javascript:alert(1)"));
    EXPECT_FALSE (net::isOpenableWebLink ("smb://host/share"));
    EXPECT_FALSE (net::isOpenableWebLink ("example.com"));
    EXPECT_FALSE (net::isOpenableWebLink (""));
}

TEST (FormEncoding, EscapesEverythingButUnreservedCharacters)
{
    // A space becomes '+', so a real '+' has to become %2B or it would be read back as a space.
    // Likewise '@' turns into %40 and ':' into %3A, while the dot stays as it is. Fields keep the
    // order in which they were given.
    EXPECT_EQ (net::encodeFormFields ({ { "email", "a.b+c@example.com" }, { "source", "InApp Email Signup:Corvella Pro" } }),
               "email=a.b%2Bc%40example.com&source=InApp+Email+Signup%3ACorvella+Pro");
    EXPECT_EQ (net::encodeFormFields ({}), "");
}

class HttpClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // server that failed to start.
    void SetUp() override { ASSERT_TRUE (server.isListening()); }
    LoopbackServer server;
};

TEST_F (HttpClientTest, GetReturnsStatusAndBody)
{
    server.answer ("/list.txt", { 200, "a\nb\n" });
    auto r = net::httpGet (server.url ("/list.txt"));
    EXPECT_TRUE (r.succeeded()) << r.error;
    EXPECT_EQ (r.status, 200);
    EXPECT_EQ (r.body, "a\nb\n");
    // Fatal, because the next lines index the first request.
    ASSERT_EQ (server.requestCount(), 1u);
    EXPECT_EQ (server.requests()[0].method, "GET");
    EXPECT_EQ (server.requests()[0].path, "/list.txt");
}

TEST_F (HttpClientTest, NonSuccessStatusIsAFailureThatKeepsTheAnswer)
{
    server.answer ("/form", { 422, "The address is already registered." });
    auto r = net::httpPostForm (server.url ("/form"), { { "email", "x@example.com" } });
    EXPECT_FALSE (r.succeeded());
    EXPECT_EQ (r.status, 422);
    EXPECT_EQ (r.body, "The address is already registered.");
    // The error text has to name the status code, so that a message or log shows why the request
    // failed.
    EXPECT_NE (r.error.find ("422"), std::string::npos) << r.error;

    // No answer is registered for this path, and the server then replies 404.
    auto missing = net::httpGet (server.url ("/nothing-here"));
    EXPECT_FALSE (missing.succeeded());
    EXPECT_EQ (missing.status, 404);
}

TEST_F (HttpClientTest, RedirectIsRefusedAndNotFollowed)
{
    LoopbackServer::Answer moved;
    moved.status = 302;
    moved.location = server.url ("/target");
    server.answer ("/moved", moved);
    // The target has a working answer, so a client that followed the redirect would come back with
    // status 200 and the body "followed", and the checks below would fail.
    server.answer ("/target", { 200, "followed" });

    auto r = net::httpGet (server.url ("/moved"));
    EXPECT_FALSE (r.succeeded());
    EXPECT_EQ (r.status, 302);
    EXPECT_TRUE (r.body.empty());
    EXPECT_NE (r.error.find ("redirect"), std::string::npos) << r.error;
    EXPECT_TRUE (server.requestsFor ("/target").empty());
}

TEST_F (HttpClientTest, RefusedAddressIsNeverContacted)
{
    // Uses the port of the running server, so the refusal comes from the address rule and not from
    // a missing listener. Status 0 means that no HTTP answer was received.
    const std::string viaLocalhost = "http://localhost:" + std::to_string (server.port()) + "/list.txt";
    auto r = net::httpGet (viaLocalhost);
    EXPECT_FALSE (r.succeeded());
    EXPECT_EQ (r.status, 0);
    EXPECT_FALSE (r.error.empty());
    EXPECT_EQ (server.requestCount(), 0u);

    EXPECT_FALSE (net::httpGet ("").succeeded());
    EXPECT_FALSE (net::httpPostForm ("ftp://127.0.0.1/", {}).succeeded());
}

TEST_F (HttpClientTest, SlowAnswerTimesOut)
{
    LoopbackServer::Answer slow { 200, "late" };
    slow.delayMs = answerHeldMs;
    server.answer ("/slow", slow);
    net::HttpOptions options;
    // The limit of 300 ms is far below the time the answer is held. The 3 second bound further
    // down leaves room for a busy machine and still shows that the time-out ended the wait.
    options.totalTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    auto r = net::httpGet (server.url ("/slow"), options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE (r.succeeded());
    EXPECT_TRUE (r.timedOut) << r.error;
    EXPECT_TRUE (r.body.empty());
    EXPECT_LT (took, std::chrono::seconds (3));
}

TEST_F (HttpClientTest, ClosedPortFailsWithAClearError)
{
    // A port bound but never listened on refuses every connection, and while
    // the socket stays open nothing else can take the port (a port that was
    // merely closed could be handed to another program's server meanwhile).
    const int bound = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE (bound, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free one
    socklen_t length = sizeof (address);
    ASSERT_EQ (::bind (bound, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    // Reads back the port that the system chose. It arrives in network byte order, hence the ntohs
    // below.
    ASSERT_EQ (::getsockname (bound, reinterpret_cast<sockaddr*> (&address), &length), 0);
    const int closedPort = ntohs (address.sin_port);
    auto r = net::httpGet ("http://127.0.0.1:" + std::to_string (closedPort) + "/", {});
    ::close (bound);
    EXPECT_FALSE (r.succeeded());
    EXPECT_EQ (r.status, 0);
    EXPECT_FALSE (r.error.empty());
}

// Adds a bool parameter to the server fixture; it selects whether the answer is sent chunked.
class HttpClientSizeCap : public HttpClientTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P (HttpClientSizeCap, AnswerLargerThanTheCapFails)
{
    // The body is 65536 bytes against a cap of 10240. A chunked answer announces no total length,
    // so the client can only notice the excess while the body arrives.
    LoopbackServer::Answer big { 200, std::string (64 * 1024, 'x') };
    big.chunked = GetParam();
    server.answer ("/big", big);
    net::HttpOptions options;
    options.maxResponseBytes = 10 * 1024;
    auto r = net::httpGet (server.url ("/big"), options);
    EXPECT_FALSE (r.succeeded());
    EXPECT_TRUE (r.tooLarge) << r.error;
    // The part received before the cap was hit must not be handed out as if it were the answer.
    EXPECT_TRUE (r.body.empty());

    // Exactly at the cap is still accepted.
    options.maxResponseBytes = big.body.size();
    // With the cap at 65536 the same body passes, so the limit is inclusive and header bytes do
    // not count towards it.
    auto fits = net::httpGet (server.url ("/big"), options);
    EXPECT_TRUE (fits.succeeded()) << fits.error;
    EXPECT_EQ (fits.body.size(), big.body.size());
}

// Bool() yields false and true, so the test runs once with each kind of answer.
INSTANTIATE_TEST_SUITE_P (WithAndWithoutLength, HttpClientSizeCap, ::testing::Bool());

TEST_F (HttpClientTest, CancelStopsAWaitingRequestPromptly)
{
    LoopbackServer::Answer slow { 200, "late" };
    slow.delayMs = answerHeldMs;
    server.answer ("/slow", slow);
    std::atomic<bool> cancel { false };
    net::HttpOptions options;
    options.totalTimeoutMs = 120000; // longer than the wait for the request below
    options.cancel = &cancel;

    net::HttpResponse r;
    std::chrono::steady_clock::duration took {};
    std::chrono::steady_clock::time_point cancelled, ended;
    // The worker writes r and ended without a lock, so they may be read only after join. The
    // atomic flag is the one value both threads use while the request runs.
    std::thread worker ([&] {
        r = net::httpGet (server.url ("/slow"), options);
        ended = std::chrono::steady_clock::now();
    });
    // Cancelled once the request waits for its answer, as the test means.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (server.requestCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // Not fatal on purpose: returning here would destroy a thread that has not been joined, which
    // terminates the whole program.
    EXPECT_EQ (server.requestCount(), 1u) << "the request never reached the server";
    cancelled = std::chrono::steady_clock::now();
    cancel = true;
    worker.join();
    // Measured from the moment of cancelling, so the time spent waiting for the request to arrive
    // does not count.
    took = ended - cancelled;
    EXPECT_TRUE (r.cancelled) << r.error;
    EXPECT_FALSE (r.succeeded());
    EXPECT_LT (took, std::chrono::seconds (3));
}

// The flag is set before the call, so it has to be looked at before anything is sent, not just
// while waiting for an answer.
TEST_F (HttpClientTest, AlreadyCancelledRequestSendsNothing)
{
    server.answer ("/list.txt", { 200, "a" });
    std::atomic<bool> cancel { true };
    net::HttpOptions options;
    options.cancel = &cancel;
    auto r = net::httpGet (server.url ("/list.txt"), options);
    EXPECT_TRUE (r.cancelled);
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST_F (HttpClientTest, FormPostArrivesAsFields)
{
    server.answer ("/signup", { 200, "ok" });
    auto r = net::httpPostForm (server.url ("/signup"),
                                { { "email", "anna.b+news@example.com" }, { "source", "InApp Email Signup:Corvella Pro" } });
    ASSERT_TRUE (r.succeeded()) << r.error;
    auto seen = server.requestsFor ("/signup");
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].method, "POST");
    // The values come back decoded. The '+' in the address survives only if the client escaped it,
    // since an unescaped one would decode to a space.
    EXPECT_EQ (seen[0].param ("email"), "anna.b+news@example.com");
    EXPECT_EQ (seen[0].param ("source"), "InApp Email Signup:Corvella Pro");
}

TEST_F (HttpClientTest, MultipartPostCarriesFieldsAndANamedFile)
{
    server.answer ("/upload", { 200, "stored" });
    // The explicit length keeps the zero byte inside the string: 9 characters, the zero, 11
    // characters and the newline make 22. Without it the string would end after "signal 11", and
    // the test would not show that binary content arrives whole.
    std::string dump ("signal 11\0address 0x0\n", 22);
    net::HttpFilePart file;
    file.fieldName = "crashdump";
    file.fileName = "1234-20260101.dmp";
    file.data = dump;
    auto r = net::httpPostMultipart (server.url ("/upload"), { { "product", "Corvella Pro" } }, { file });
    ASSERT_TRUE (r.succeeded()) << r.error;
    EXPECT_EQ (r.body, "stored");

    auto seen = server.requestsFor ("/upload");
    ASSERT_EQ (seen.size(), 1u);
    const auto* crash = seen[0].part ("crashdump");
    // Fatal, because the pointer is dereferenced next and is null when the part is absent.
    ASSERT_NE (crash, nullptr);
    EXPECT_EQ (crash->fileName, "1234-20260101.dmp");
    EXPECT_EQ (crash->content, dump);
    const auto* product = seen[0].part ("product");
    ASSERT_NE (product, nullptr);
    EXPECT_EQ (product->content, "Corvella Pro");
}

TEST_F (HttpClientTest, MultipartFileFromAPathAndAMissingFileFails)
{
    server.answer ("/upload", { 200, "stored" });
    const std::string path = ::testing::TempDir() + "http-client-part.txt";
    {
        std::FILE* f = std::fopen (path.c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fputs ("from disk", f);
        std::fclose (f);
    }
    net::HttpFilePart file;
    file.fieldName = "crashdump";
    file.fileName = "a.dmp";
    // Here the content is named by path instead of being given in data as in the test above.
    file.path = path;
    auto r = net::httpPostMultipart (server.url ("/upload"), {}, { file });
    // Removed once the call has returned and before the fatal checks, so a failing check leaves no
    // file behind.
    std::remove (path.c_str());
    ASSERT_TRUE (r.succeeded()) << r.error;
    ASSERT_EQ (server.requestsFor ("/upload").size(), 1u);
    ASSERT_NE (server.requestsFor ("/upload")[0].part ("crashdump"), nullptr);
    EXPECT_EQ (server.requestsFor ("/upload")[0].part ("crashdump")->content, "from disk");

    // Nothing creates this file. The post must fail with an error instead of sending an empty
    // part.
    file.path = path + ".missing";
    auto missing = net::httpPostMultipart (server.url ("/upload"), {}, { file });
    EXPECT_FALSE (missing.succeeded());
    EXPECT_FALSE (missing.error.empty());
}
} // namespace
