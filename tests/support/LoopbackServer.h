#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
/** A web server on 127.0.0.1 inside the test process, on a port the system
    picks, for the tests of the online features: it records every request and
    answers each path as the test configures it. Nothing in a test talks to
    anything but this server.

    Header-only so that only suites that link corvella_test_loopback (which
    carries the cpp-httplib library) compile it. */
class LoopbackServer
{
public:
    struct Part
    {
        std::string name, fileName, contentType, content;
    };

    struct Request
    {
        std::string method, path, body;
        std::multimap<std::string, std::string> headers;
        /** Query and url-encoded form parameters. */
        std::multimap<std::string, std::string> params;
        /** Multipart form fields, files among them, in the order received. */
        std::vector<Part> parts;

        std::string header (const std::string& name) const
        {
            for (const auto& [key, value] : headers)
                if (equalNoCase (key, name))
                    return value;
            return {};
        }
        std::string param (const std::string& name) const
        {
            auto it = params.find (name);
            return it != params.end() ? it->second : std::string {};
        }
        const Part* part (const std::string& name) const
        {
            for (const auto& p : parts)
                if (p.name == name)
                    return &p;
            return nullptr;
        }
    };

    struct Answer
    {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        /** When set, a Location header (give a 3xx status with it). */
        std::string location;
        /** Held back this long before answering (ended early when the server
            stops or releaseHeldAnswers is called). */
        int delayMs = 0;
        /** Sent in chunks of unknown total length, so no Content-Length warns the client. */
        bool chunked = false;
    };

    LoopbackServer()
    {
        server.set_keep_alive_max_count (1);
        server.Get (".*", [this] (const httplib::Request& q, httplib::Response& r) { handle (q, r); });
        server.Post (".*", [this] (const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& read) {
            handleReading (q, r, read);
        });
        boundPort = server.bind_to_any_port ("127.0.0.1");
        // The socket listens from here on: a request made before the loop
        // below accepts it waits in the backlog.
        if (boundPort > 0)
        {
            listener = std::thread ([this] { server.listen_after_bind(); });
            // stop() does nothing until the accept loop runs: a server stopped
            // sooner would never end, so the constructor waits for the loop.
            while (! server.is_running())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    ~LoopbackServer()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        server.stop();
        if (listener.joinable())
            listener.join();
    }

    bool isListening() const { return boundPort > 0; }
    int port() const { return boundPort; }
    /** "http://127.0.0.1:<port>" followed by the path. */
    std::string url (const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string (boundPort) + path;
    }

    /** How a path (without its query) is answered; other paths get 404. */
    void answer (const std::string& path, Answer a)
    {
        std::lock_guard<std::mutex> lock (mutex);
        answers[path] = std::move (a);
    }

    /** Ends the hold of every held answer, now and from now on. */
    void releaseHeldAnswers()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            released = true;
        }
        wake.notify_all();
    }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }
    size_t requestCount() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return recorded.size();
    }
    /** The requests made for one path, in order. */
    std::vector<Request> requestsFor (const std::string& path) const
    {
        std::vector<Request> out;
        for (auto& r : requests())
            if (r.path == path)
                out.push_back (r);
        return out;
    }

private:
    static bool equalNoCase (const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower ((unsigned char) a[i]) != std::tolower ((unsigned char) b[i]))
                return false;
        return true;
    }

    void handleReading (const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& read)
    {
        if (q.is_multipart_form_data())
        {
            std::vector<Part> parts;
            read (
                [&] (const httplib::MultipartFormData& file) {
                    parts.push_back ({ file.name, file.filename, file.content_type, {} });
                    return true;
                },
                [&] (const char* data, size_t length) {
                    if (! parts.empty())
                        parts.back().content.append (data, length);
                    return true;
                });
            respond (q, r, std::move (parts), {});
            return;
        }
        std::string body;
        read ([&] (const char* data, size_t length) {
            body.append (data, length);
            return true;
        });
        respond (q, r, {}, std::move (body));
    }

    void handle (const httplib::Request& q, httplib::Response& r) { respond (q, r, {}, q.body); }

    void respond (const httplib::Request& q, httplib::Response& r, std::vector<Part> parts, std::string body)
    {
        Request request;
        request.method = q.method;
        request.path = q.path;
        request.body = std::move (body);
        request.parts = std::move (parts);
        for (const auto& [key, value] : q.headers)
            request.headers.emplace (key, value);
        for (const auto& [key, value] : q.params)
            request.params.emplace (key, value);
        const bool urlEncoded = request.header ("Content-Type").rfind ("application/x-www-form-urlencoded", 0) == 0;
        if (urlEncoded)
        {
            httplib::Params form;
            httplib::detail::parse_query_text (request.body, form);
            for (const auto& [key, value] : form)
                request.params.emplace (key, value);
        }

        Answer a;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock (mutex);
            recorded.push_back (request);
            auto it = answers.find (q.path);
            if (it != answers.end())
            {
                a = it->second;
                known = true;
            }
        }
        if (! known)
        {
            r.status = 404;
            r.set_content ("not found", "text/plain");
            return;
        }
        if (a.delayMs > 0)
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait_for (lock, std::chrono::milliseconds (a.delayMs), [this] { return stopping || released; });
        }
        r.status = a.status;
        if (! a.location.empty())
            r.set_header ("Location", a.location);
        if (a.chunked)
        {
            auto content = std::make_shared<std::string> (a.body);
            r.set_chunked_content_provider (a.contentType, [content] (size_t offset, httplib::DataSink& sink) {
                constexpr size_t chunk = 4096;
                if (offset >= content->size())
                {
                    sink.done();
                    return true;
                }
                const size_t n = std::min (chunk, content->size() - offset);
                return sink.write (content->data() + offset, n);
            });
        }
        else
            r.set_content (a.body, a.contentType);
    }

    httplib::Server server;
    std::thread listener;
    int boundPort = -1;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false, released = false;
    std::map<std::string, Answer> answers;
    std::vector<Request> recorded;
};

} // namespace testsupport
