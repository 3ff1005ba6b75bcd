#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glint {

class Runtime;
class SceneObject;
class SocketWatch;

// The game's HTTP client: GETs of http(s):// and file:// addresses and POSTs of URL-encoded forms, on one
// libcurl multi handle that is stepped in the frame's update phase and never blocks it. Completions are
// reported on the main thread, inside a frame, to a callback that belongs to an owner object: a transfer
// whose owner is destroyed is dropped without a call, like a timed wait.
//
// A transfer fails (error text set) on any transport error, an HTTP status of 400 or more, a body above
// the caller's limit, or when it takes longer than timeout() (10 s). GETs follow up to five redirects to
// http(s) addresses; posts follow none, and a post answered with a redirect fails. One client serves a run
// time, on the root object "HttpClient" (of()). When it goes, with the run time at quit, the open transfers
// get at most QUIT_WAIT seconds to finish (so a score sent at quit gets out) and are then abandoned, with no
// calls.
class HttpClient : public Component {
public:
    struct Reply {
        std::string error;  // empty when the transfer succeeded
        float progress = 0; // share of the body received: 1 when complete
        long status = 0;    // the HTTP status; 0 for file:// reads
        std::string body;
    };
    using Done = std::function<void(const Reply&)>;
    using Form = std::vector<std::pair<std::string, std::string>>; // name, value; sent in this order
    using RequestId = std::uint64_t;                               // 0 is never a request

    // Body limits for what the game downloads.
    static constexpr std::size_t JSON_LIMIT = std::size_t{1} << 20;
    static constexpr std::size_t IMAGE_LIMIT = std::size_t{8} << 20;
    static constexpr double TIMEOUT = 10;
    static constexpr double QUIT_WAIT = 1;

    HttpClient();
    ~HttpClient() override;

    // The run time's client, made on first use.
    static HttpClient& of(Runtime& runtime);
    // The client of this run time, if any request has made it.
    static HttpClient* find(Runtime& runtime);

    RequestId get(const SceneObject& owner, std::string url, std::size_t limit, Done done);
    RequestId post(const SceneObject& owner, std::string url, const Form& form, std::size_t limit, Done done);
    // The address of a local file: "file://" and the absolute `path`, escaped as escapePath does.
    static std::string fileUrl(std::string_view path);
    // `path` with what an address's path cannot hold as it is (a space, "%", "#", "?", bytes beyond ASCII,
    // ...) percent-escaped; letters, digits, "/", "-", ".", "_" and "~" stay.
    static std::string escapePath(std::string_view path);

    // Drops a transfer without a call; an unknown or finished id does nothing.
    void cancel(RequestId id);

    // Runs the transfers as far as they can go without waiting and reports the finished ones. Called by
    // update() every frame.
    void step();
    bool busy() const { return !transfers_.empty(); }
    // Blocks until a transfer has news or `seconds` have passed; returns at once when none is open. For
    // callers that wait for the network on purpose between frames (tests, a headless run), never inside a
    // frame.
    void wait(double seconds);
    // Gives the open transfers up to `seconds` to finish, then abandons the rest; no callback runs.
    void finish(double seconds);
    // Waits, up to `seconds`, until every open transfer has finished on the wire, so that the next frame
    // delivers them all. A headless run calls it before each frame: its completions then fall on frames
    // that the script decides, not on the network's timing. Between frames only.
    void settle(double seconds);

    double timeout() const { return timeout_; }
    // For transfers started from now on.
    void setTimeout(double seconds) { timeout_ = seconds; }

    void update() override { step(); }
    // When curl next has something to do by the clock (at once for a new transfer, else a connection's or
    // transfer's time limit); what arrives on a socket before then wakes a sleeping loop with a post.
    // Infinity while idle.
    float nextDueIn() const override;

private:
    struct Transfer;
    RequestId open(const SceneObject& owner, std::string url, const std::string* form, std::size_t limit,
                   Done done);
    void remove(std::size_t index);
    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* transfer);
    // Hands the sockets that curl now waits on to the watch.
    void watchSockets();
    // False, with a line in the log, when a CURLMcode says `call` failed.
    bool check(int code, const char* call);

    void* multi_ = nullptr;              // CURLM
    std::unique_ptr<SocketWatch> watch_; // made with the first transfer, when the run time is known
    bool unwatched_ = false;             // transfers are open, but on no socket that the watch can see
    std::vector<std::unique_ptr<Transfer>> transfers_;
    RequestId nextId_ = 1;
    double timeout_ = TIMEOUT;
};

} // namespace glint
