/*
 * Checks the HTTP client against real servers on the loopback address and against files on disk. A
 * request returns at once and its callback runs while the runtime is stepped, so tests start a
 * request, step until there is a reply or the client is idle, then look at the Reply's error,
 * status, progress and body. Server handlers run on other threads, which is why values they write
 * for a test are atomic, locked or passed through promises.
 */
#include "platform/HttpClient.h"
#include "platform/LoopbackServer.h"
#include "platform/SilentServer.h"
#include "platform/StepUntil.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <mutex>
#include <optional>

namespace glint {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;
using test::SilentServer;
using test::stepUntil;

class HttpClientTest : public ::testing::Test {
protected:
    LoopbackServer web; // outlives the client, which closes its connections to it when it goes
    Runtime runtime;
    // Needs the runtime declared above it to be built first, so keep the member order. The owner
    // below ties requests to a scene object: once that is gone, their callbacks no longer run.
    HttpClient& client = HttpClient::of(runtime);
    SceneObject& owner = runtime.create("owner");

    const fs::path scratch = fs::path(GLINT_BINARY_DIR) / "http-client-test" /
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    HttpClientTest() {
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    ~HttpClientTest() override { fs::remove_all(scratch); }
    fs::path write(const std::string& name, const std::string& content) {
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before its path is returned.
        std::ofstream(scratch / name, std::ios::binary) << content;
        return scratch / name;
    }

    // Turns the callback into a return value: starts a GET and steps until the reply is in. If
    // none comes, the expectation fails and a reply made here with "no reply" is returned, so
    // callers never read an empty optional.
    HttpClient::Reply fetch(const std::string& url, std::size_t limit = HttpClient::JSON_LIMIT) {
        std::optional<HttpClient::Reply> reply;
        client.get(owner, url, limit, [&](const HttpClient::Reply& r) { reply = r; });
        EXPECT_TRUE(stepUntil(runtime, [&] { return reply.has_value(); })) << url;
        return reply.value_or(HttpClient::Reply{"no reply"});
    }
};

TEST_F(HttpClientTest, GetReportsTheBodyInAFrameNotInTheCall) {
    web.server.Get("/hello.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    web.start();
    bool called = false;
    client.get(owner, web.url("/hello.txt"), HttpClient::JSON_LIMIT, [&](const HttpClient::Reply& r) {
        called = true;
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.progress, 1);
        EXPECT_EQ(r.body, "hello");
    });
    EXPECT_FALSE(called);
    EXPECT_TRUE(client.busy());
    EXPECT_TRUE(stepUntil(runtime, [&] { return called; }));
    EXPECT_FALSE(client.busy());
}

TEST_F(HttpClientTest, AWindowSleepsOnlyWhileNoTransferIsOpen) {
    const std::string file = HttpClient::fileUrl(write("a.txt", "a").string());
    runtime.step();
    // Infinity means that nothing is due and the loop may sleep until woken; 0 asks for a step at
    // once. A transfer just opened must give 0, or a sleeping loop would not start it.
    EXPECT_EQ(runtime.nextDueIn(), std::numeric_limits<float>::infinity());
    client.get(owner, file, HttpClient::JSON_LIMIT, {});
    EXPECT_EQ(runtime.nextDueIn(), 0);
    runtime.step();
    EXPECT_FALSE(client.busy());
    EXPECT_EQ(runtime.nextDueIn(), std::numeric_limits<float>::infinity());
}

TEST_F(HttpClientTest, AWindowSleepsWhileATransferWaitsAndWakesWhenItsAnswerComes) {
    // The two promises hold the server at a known point: asked tells the test that the request has
    // arrived, and the handler then blocks until answer is set. The handler can run once only, as
    // setting asked twice throws.
    std::promise<void> asked, answer;
    std::shared_future<void> answered = answer.get_future().share();
    web.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        asked.set_value();
        answered.wait();
        res.set_content("late", "text/plain");
    });
    web.start();
    std::mutex lock;
    std::condition_variable woken;
    int wakeUps = 0;
    // The test thread is blocked in wait_for when it expects the answer, so this may be called
    // from another thread; hence the lock around the counter.
    runtime.setWakeUp([&] {
        const std::lock_guard guard(lock);
        ++wakeUps;
        woken.notify_all();
    });

    std::optional<HttpClient::Reply> reply;
    client.get(owner, web.url("/slow"), HttpClient::JSON_LIMIT,
               [&](const HttpClient::Reply& r) { reply = r; });
    // Stepped as the window would, until the server has the request.
    std::future<void> arrived = asked.get_future();
    for (int i = 0; i < 400 && arrived.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready;
         ++i)
        runtime.step();
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // Nothing for the loop to do until the answer comes or one of curl's timers (the connection's, the
    // time limit) runs out: it may sleep.
    for (int i = 0; i < 10 && runtime.nextDueIn() == 0; ++i)
        runtime.step();
    EXPECT_GT(runtime.nextDueIn(), 0);
    {
        const std::lock_guard guard(lock);
        // Wake-ups from connecting and sending are dropped before the answer is released, so that
        // they can't be taken for the one the answer causes.
        wakeUps = 0;
    }

    answer.set_value();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(woken.wait_for(guard, std::chrono::seconds(20), [&] { return wakeUps > 0; }))
            << "the answer wakes the loop";
    }
    EXPECT_EQ(runtime.nextDueIn(), 0);
    ASSERT_TRUE(stepUntil(runtime, [&] { return reply.has_value(); }));
    EXPECT_EQ(reply->body, "late");
    // The function refers to locals of this test, while the runtime is a fixture member that
    // outlives them, so it has to be removed here.
    runtime.setWakeUp({});
}

TEST_F(HttpClientTest, PostSendsTheFormFieldsInOrderAndEscaped) {
    std::mutex lock;
    std::string body;
    httplib::Params params;
    web.server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard guard(lock);
        body = req.body;
        params = req.params;
        res.set_content(R"({"state":"success"})", "application/json");
    });
    web.start();
    // The values hold characters with a meaning in a form: & and = would split a field, and a bare
    // + would be read as a space. They go out as %26, %3D and %2B, and the empty field stays as
    // "empty=".
    const HttpClient::Form form{{"synctype", "updatedata"},
                                {"PName", "Anna & Bo=1"},
                                {"Emails", "a+b@x.org;ü"},
                                {"empty", ""},
                                {"appId", "7"}};
    std::optional<HttpClient::Reply> reply;
    client.post(owner, web.url("/"), form, HttpClient::JSON_LIMIT,
                [&](const HttpClient::Reply& r) { reply = r; });
    ASSERT_TRUE(stepUntil(runtime, [&] { return reply.has_value(); }));
    EXPECT_EQ(reply->error, "");
    EXPECT_EQ(reply->body, R"({"state":"success"})");

    const std::lock_guard guard(lock);
    // Only the raw body can show the order, as params is looked up by name.
    EXPECT_EQ(body,
              "synctype=updatedata&PName=Anna%20%26%20Bo%3D1&Emails=a%2Bb%40x.org%3B%C3%BC&empty=&appId=7");
    ASSERT_EQ(params.size(), form.size());
    for (const auto& [name, value] : form) {
        ASSERT_EQ(params.count(name), 1u) << name;
        EXPECT_EQ(params.find(name)->second, value) << name;
    }
}

TEST_F(HttpClientTest, AGetFollowsARedirectAndAPostDoesNot) {
    std::atomic<int> moved{0};
    for (const char* path : {"/moved", "/form"}) {
        web.server.Get(path,
                       [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/there"); });
        web.server.Post(path,
                        [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/there"); });
    }
    web.server.Get("/there", [&](const httplib::Request&, httplib::Response& res) {
        ++moved;
        res.set_content(R"({"state":"success","iosid":"from the GET"})", "application/json");
    });
    web.start();

    EXPECT_EQ(fetch(web.url("/moved")).body, R"({"state":"success","iosid":"from the GET"})");
    EXPECT_EQ(moved, 1);

    std::optional<HttpClient::Reply> reply;
    client.post(owner, web.url("/form"), {{"synctype", "branddata"}}, HttpClient::JSON_LIMIT,
                [&](const HttpClient::Reply& r) { reply = r; });
    ASSERT_TRUE(stepUntil(runtime, [&] { return reply.has_value(); }));
    // Following a 302 commonly turns a POST into a GET without its form, and the answer from
    // /there would then look like success. The redirect is reported as an error with no body
    // instead.
    EXPECT_NE(reply->error.find("redirect (302)"), std::string::npos) << reply->error;
    EXPECT_EQ(reply->body, "");
    EXPECT_LT(reply->progress, 1);
    EXPECT_EQ(moved, 1) << "the form is not sent on as a GET";
}

TEST_F(HttpClientTest, FileAddressesAreRead) {
    const fs::path file = write("a name with spaces, 100% and #.txt", "line\n");
    // The length 16 carries the path past its embedded NUL. Slashes stay as separators, while the
    // other special bytes are escaped one by one, so the two UTF-8 bytes of ü become %C3%BC.
    EXPECT_EQ(HttpClient::fileUrl(std::string("/a b/c%#?\0\xc3\xbc.png", 16)),
              "file:///a%20b/c%25%23%3F%00%C3%BC.png");
    const HttpClient::Reply reply = fetch(HttpClient::fileUrl(file.string()));
    EXPECT_EQ(reply.error, "");
    // Reading a file involves no HTTP status, so 0 is normal here and success shows in the empty
    // error.
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.progress, 1);
    EXPECT_EQ(reply.body, "line\n");
}

TEST_F(HttpClientTest, FailuresReportAnErrorAndNoBody) {
    const std::string big(HttpClient::JSON_LIMIT + 1, 'x');
    web.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    web.server.Get(
        "/big", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
    // No length given in advance: the limit has to hold while the body streams in.
    web.server.Get("/stream", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= big.size()) {
                sink.done();
                return true;
            }
            const std::size_t n = std::min<std::size_t>(64 * 1024, big.size() - offset);
            return sink.write(big.data() + offset, n);
        });
    });
    // A web server must not be able to lead the client to a local file, so a redirect from http to
    // file has to fail.
    web.server.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    web.start();
    // The server is destroyed when this lambda returns, which leaves a port number that was just
    // in use and now has no listener.
    const int closedPort = [] {
        LoopbackServer gone;
        gone.start();
        return gone.port();
    }();

    const struct {
        std::string url;
        std::size_t limit;
    } cases[] = {
        {web.url("/missing"), HttpClient::JSON_LIMIT},
        {web.url("/big"), HttpClient::JSON_LIMIT},
        {web.url("/stream"), HttpClient::JSON_LIMIT},
        {web.url("/redirect-to-file"), HttpClient::JSON_LIMIT},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", HttpClient::JSON_LIMIT},
        {"file:///nonexistent/glintfall/file.png", HttpClient::IMAGE_LIMIT},
        {"gopher://127.0.0.1/", HttpClient::JSON_LIMIT},
    };
    for (const auto& c : cases) {
        const HttpClient::Reply reply = fetch(c.url, c.limit);
        EXPECT_NE(reply.error, "") << c.url;
        EXPECT_LT(reply.progress, 1) << c.url;
        EXPECT_EQ(reply.body, "") << c.url;
    }
    // The same stream with the limit raised by one, to its exact size, arrives complete: the limit
    // is inclusive.
    EXPECT_EQ(fetch(web.url("/stream"), big.size()).body, big) << "a body at the limit is whole";
}

TEST_F(HttpClientTest, ASilentServerTimesOutWhileTheFramesGoOn) {
    SilentServer silent;
    // At 0.05 s of waiting per frame, 0.5 s spans about 10 frames, so the bound of 8 below leaves
    // some slack.
    client.setTimeout(0.5);
    std::optional<HttpClient::Reply> reply;
    std::uint64_t replyFrame = 0;
    client.get(owner, silent.url(), HttpClient::JSON_LIMIT, [&](const HttpClient::Reply& r) {
        reply = r;
        replyFrame = runtime.frame();
    });
    ASSERT_TRUE(stepUntil(runtime, [&] { return reply.has_value(); }));
    EXPECT_NE(reply->error.find("timed out"), std::string::npos) << reply->error;
    // Each frame waited at most 0.05 s on the network, so a step that held the frame until the timeout
    // would have delivered the failure within the first frames.
    EXPECT_GE(replyFrame, 8u);
    // Game time moves by a fixed step per frame, so waiting on the network must not stretch it.
    EXPECT_FLOAT_EQ(runtime.time(), runtime.frame() * Runtime::DEFAULT_STEP);
}

TEST_F(HttpClientTest, NoCallAfterCancelOrWhenTheOwnerIsGone) {
    web.server.Get(
        "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    web.start();
    SceneObject& doomed = runtime.create("doomed");
    int calls = 0;
    const auto count = [&](const HttpClient::Reply&) { ++calls; };
    const HttpClient::RequestId cancelled = client.get(owner, web.url("/"), HttpClient::JSON_LIMIT, count);
    client.get(doomed, web.url("/"), HttpClient::JSON_LIMIT, count);
    client.cancel(cancelled);
    doomed.destroy();
    // Waits until the client is idle rather than for a reply, so a late callback would have been
    // counted by then.
    EXPECT_TRUE(stepUntil(runtime, [&] { return !client.busy(); }));
    EXPECT_EQ(calls, 0);

    // File reads finish within one step, so both complete together: the first callback destroys the
    // second one's owner.
    const std::string file = HttpClient::fileUrl(write("a.txt", "a").string());
    SceneObject& second = runtime.create("second");
    bool firstCalled = false, secondCalled = false;
    client.get(owner, file, HttpClient::JSON_LIMIT, [&](const HttpClient::Reply&) {
        firstCalled = true;
        second.destroy();
    });
    client.get(second, file, HttpClient::JSON_LIMIT, [&](const HttpClient::Reply&) { secondCalled = true; });
    runtime.step();
    EXPECT_TRUE(firstCalled);
    EXPECT_FALSE(secondCalled);
    EXPECT_FALSE(client.busy());
}

TEST(HttpClientQuit, OpenTransfersGetAtMostTheQuitWait) {
    std::mutex lock;
    std::string received;
    // Both servers and the locals the callbacks write to live outside the inner block, so they
    // outlast the client, whose destruction is part of what is timed.
    LoopbackServer web;
    web.server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard guard(lock);
        received = req.body;
        res.set_content("{}", "application/json");
    });
    web.start();
    SilentServer silent;
    bool called = false;
    const auto start = std::chrono::steady_clock::now();
    {
        Runtime runtime;
        SceneObject& owner = runtime.create("owner");
        HttpClient& client = HttpClient::of(runtime);
        EXPECT_EQ(&HttpClient::of(runtime), &client);
        client.post(owner, web.url("/"), {{"score", "2400"}}, HttpClient::JSON_LIMIT,
                    [&](auto&) { called = true; });
        client.get(owner, silent.url(), HttpClient::JSON_LIMIT, [&](auto&) { called = true; });
        runtime.applicationQuit();
    } // the run time goes, and its client with it
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Neither request may call back once the game quits, even if the web server has answered in
    // time.
    EXPECT_FALSE(called);
    EXPECT_LT(waited, HttpClient::QUIT_WAIT + 1) << "the silent server's transfer was not abandoned";
    const std::lock_guard guard(lock);
    EXPECT_EQ(received, "score=2400") << "a form sent at quit still gets out";
}

} // namespace
} // namespace glint
