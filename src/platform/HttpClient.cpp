/*
 * Runs many transfers at once on one curl multi handle without blocking the frame loop. get() and
 * post() queue a transfer through open(); each step() lets curl work, collects what has ended and
 * then calls the callbacks. Between steps, nextDueIn() and the socket watch decide when a sleeping
 * loop has to wake. transfers_ owns the open transfers, and remove() is the one way out of it. A
 * transfer that is cancelled, loses its owner or is cut off at shutdown ends without its callback.
 */
#include "platform/HttpClient.h"

#include "platform/SocketWatch.h"
#include "runtime/Runtime.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/select.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>
#include <sstream>

namespace glint {

namespace {

constexpr const char* OBJECT_NAME = "HttpClient";
constexpr long MAX_REDIRECTS = 5;
// How soon curl is asked again while it works on something no socket shows, as its manual advises.
constexpr float UNWATCHED_STEP = 0.1f;

CURLM* multiOf(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Name=value pairs joined by "&", both sides percent-escaped.
std::string encodeForm(const HttpClient::Form& form) {
    std::ostringstream out;
    // curl allocates the escaped text, so it goes back through curl_free; a failed escape counts
    // as empty. The pairs a = "x y" and b = "1&2" become a=x%20y&b=1%262.
    const auto escaped = [](const std::string& text) {
        char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
        std::string result = e ? e : "";
        curl_free(e);
        return result;
    };
    for (std::size_t i = 0; i < form.size(); ++i)
        out << (i ? "&" : "") << escaped(form[i].first) << '=' << escaped(form[i].second);
    return out.str();
}

} // namespace

// One request from open() to remove(). curl keeps raw pointers to the object and to its error
// buffer, so it is held by unique_ptr: its address stays the same when the vector grows or shifts.
struct HttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    ObjectRef owner;
    Done done;
    std::size_t limit = 0;
    bool post = false;
    bool overLimit = false;
    std::string notStarted; // why curl would not take the transfer: it fails at the next step
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient() {
    // A static, so curl's global set-up runs once per process, before the first handle is made.
    [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Open transfers get up to QUIT_WAIT seconds to go out. finish() also takes the easy handles
    // off the multi handle, which has to happen before that is cleaned up.
    finish(QUIT_WAIT);
    curl_multi_cleanup(multiOf(multi_));
}

bool HttpClient::check(int code, const char* call) {
    if (code == CURLM_OK)
        return true;
    runtime().log().warning(std::string("http: ") + call +
                            " failed: " + curl_multi_strerror(static_cast<CURLMcode>(code)));
    return false;
}

HttpClient* HttpClient::find(Runtime& runtime) {
    SceneObject* existing = runtime.root().child(OBJECT_NAME);
    return existing ? existing->get<HttpClient>() : nullptr;
}

HttpClient& HttpClient::of(Runtime& runtime) {
    if (HttpClient* client = find(runtime))
        return *client;
    return runtime.create(OBJECT_NAME).add<HttpClient>();
}

HttpClient::RequestId HttpClient::get(const SceneObject& owner, std::string url, std::size_t limit,
                                      Done done) {
    return open(owner, std::move(url), nullptr, limit, std::move(done));
}

HttpClient::RequestId HttpClient::post(const SceneObject& owner, std::string url, const Form& form,
                                       std::size_t limit, Done done) {
    const std::string body = encodeForm(form);
    return open(owner, std::move(url), &body, limit, std::move(done));
}

HttpClient::RequestId HttpClient::open(const SceneObject& owner, std::string url, const std::string* form,
                                       std::size_t limit, Done done) {
    if (!watch_) {
        // A post wakes a sleeping window loop, which then steps the transfers.
        Runtime* rt = &runtime();
        watch_ = std::make_unique<SocketWatch>([rt] { rt->post([] {}); });
    }
    auto transfer = std::make_unique<Transfer>();
    // Ids count up and are not reused, so an old id cannot cancel a newer transfer.
    transfer->id = nextId_++;
    transfer->post = form != nullptr;
    transfer->owner = &owner;
    transfer->done = std::move(done);
    transfer->limit = limit;
    CURL* easy = transfer->easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server may move a picture, but never point the game at a local file. A post is not followed: curl
    // would send it on as a GET without its form, and the answer to that is not the server's reply.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, form ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Seconds to milliseconds: 1.5 becomes 1500. The limit covers the whole transfer, connecting
    // included.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ * 1000));
    // Refuses a reply whose announced length is too large; receive() covers those that announce
    // none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    if (form) {
        // The size has to be set before the copy, since curl then copies that many bytes. A copy
        // is needed because the form text is a local of post() and is gone once that returns.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form->c_str());
    }
    // The failed transfer is still queued, so the caller gets an id as usual and hears of the
    // failure through the callback in the next step().
    if (const CURLMcode code = curl_multi_add_handle(multiOf(multi_), easy); code != CURLM_OK) {
        transfer->notStarted = std::string("the transfer could not start: ") + curl_multi_strerror(code);
        runtime().log().warning("http: " + transfer->notStarted + ": " + url);
    }
    transfers_.push_back(std::move(transfer));
    return transfers_.back()->id;
}

std::size_t HttpClient::receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The limit itself is allowed: with 90 of 100 bytes held, a block of 10 fits and one of 11
    // ends the transfer.
    if (transfer.body.size() + bytes > transfer.limit) {
        transfer.overLimit = true;
        return 0; // ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

std::string HttpClient::fileUrl(std::string_view path) {
    return "file://" + escapePath(path);
}

// Works byte by byte, so a space becomes %20 and a two-byte letter such as 0xC3 0xA9 becomes
// %C3%A9. Slashes stay, which keeps the path's folders apart.
std::string HttpClient::escapePath(std::string_view path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("/-._~").find(c) != std::string_view::npos)
            url += c;
        else
            url.append({'%', HEX[byte >> 4], HEX[byte & 15]});
    }
    return url;
}

// The order matters: the handle leaves the multi handle, then is freed, and last goes the Transfer
// that curl was pointing to. One that never got into the multi handle skips the first part. Later
// entries move down by one index.
void HttpClient::remove(std::size_t index) {
    CURL* easy = transfers_[index]->easy;
    if (transfers_[index]->notStarted.empty())
        check(curl_multi_remove_handle(multiOf(multi_), easy), "curl_multi_remove_handle");
    curl_easy_cleanup(easy);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

// An id that is unknown or has already ended is ignored.
void HttpClient::cancel(RequestId id) {
    for (std::size_t i = 0; i < transfers_.size(); ++i)
        if (transfers_[i]->id == id) {
            remove(i);
            return;
        }
}

void HttpClient::step() {
    // Counts down because remove() shifts the entries behind the index, which have been visited by
    // then.
    for (std::size_t i = transfers_.size(); i-- > 0;)
        if (transfers_[i]->owner.empty())
            remove(i);
    if (transfers_.empty())
        return;
    int running = 0;
    check(curl_multi_perform(multiOf(multi_), &running), "curl_multi_perform");

    // Take every finished transfer out first: a callback may start or cancel others.
    struct Finished {
        ObjectRef owner;
        Done done;
        Reply reply;
    };
    std::vector<Finished> finished;
    for (std::size_t i = transfers_.size(); i-- > 0;)
        if (Transfer& t = *transfers_[i]; !t.notStarted.empty()) {
            // The owner, callback and error are taken over before remove() destroys the transfer
            // they come from.
            finished.push_back({t.owner, std::move(t.done), Reply{.error = t.notStarted}});
            remove(i);
        }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto it =
            std::find_if(transfers_.begin(), transfers_.end(),
                         [easy = message->easy_handle](const auto& t) { return t->easy == easy; });
        assert(it != transfers_.end());
        Transfer& t = **it;
        // Copied out now, because the message does not survive the removal of its handle below.
        const CURLcode code = message->data.result;
        Reply reply;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_off_t expected = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        // Posts do not follow redirects, so curl reports a 302 as success, and FAILONERROR starts
        // at 400. The status has to be tested here for the caller to see a failure.
        const bool redirected = t.post && reply.status >= 300 && reply.status < 400;
        if (code == CURLE_OK && !redirected) {
            reply.progress = 1;
            reply.body = std::move(t.body);
        } else {
            std::ostringstream error;
            // Tested first, since curl knows the stop in receive() merely as a write error.
            if (t.overLimit)
                error << "reply larger than " << t.limit << " bytes";
            else if (code == CURLE_OK)
                error << "the post was answered with a redirect (" << reply.status << ")";
            else
                error << (t.error[0] ? t.error : curl_easy_strerror(code));
            reply.error = error.str();
            // A reply cut off at 250 of 1000 bytes reports 0.25. Without a known length the
            // progress keeps its default.
            if (expected > 0 && !redirected)
                reply.progress = static_cast<float>(static_cast<double>(t.body.size()) / expected);
        }
        finished.push_back({t.owner, std::move(t.done), std::move(reply)});
        remove(static_cast<std::size_t>(it - transfers_.begin()));
    }
    // Done before the callbacks. From here on the loop reads the local list alone, so callbacks
    // may start or cancel transfers freely.
    watchSockets();
    for (const Finished& f : finished)
        if (f.done && !f.owner.empty()) // an earlier callback may have destroyed this one's owner
            f.done(f.reply);
}

void HttpClient::watchSockets() {
    fd_set read, write, error;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&error);
    // curl leaves -1 when it has no socket to show, and the loop below then does not run.
    int highest = -1;
    if (transfers_.empty() ||
        !check(curl_multi_fdset(multiOf(multi_), &read, &write, &error, &highest), "curl_multi_fdset"))
        highest = -1;
    std::vector<pollfd> sockets;
    for (int fd = 0; fd <= highest; ++fd) {
        const short events =
            static_cast<short>((FD_ISSET(fd, &read) ? POLLIN : 0) | (FD_ISSET(fd, &write) ? POLLOUT : 0) |
                               (FD_ISSET(fd, &error) ? POLLPRI : 0));
        if (events)
            sockets.push_back(pollfd{fd, events, 0});
    }
    // Transfers without a socket cannot wake the loop, so nextDueIn() falls back to polling for
    // them.
    unwatched_ = !transfers_.empty() && sockets.empty();
    if (watch_)
        watch_->watch(std::move(sockets));
}

float HttpClient::nextDueIn() const {
    constexpr float NEVER = std::numeric_limits<float>::infinity();
    if (!busy())
        return NEVER;
    // Their failure is already known, so the next step can deliver it at once.
    if (std::any_of(transfers_.begin(), transfers_.end(),
                    [](const auto& t) { return !t->notStarted.empty(); }))
        return 0;
    // Until curl's next time-out (a connection's or a transfer's time limit, or at once for a transfer just
    // added); what comes on a socket before then wakes the loop through the watch.
    long ms = -1;
    if (curl_multi_timeout(multiOf(multi_), &ms) != CURLM_OK)
        return 0;
    // curl gives -1 when it has no time-out set. A value of 250 means 0.25 s, cut to 0.1 s while
    // unwatched.
    const float due = ms < 0 ? NEVER : static_cast<float>(ms) / 1000.0f;
    // Work that no socket shows: a name being looked up, a socket past select()'s range.
    return unwatched_ ? std::min(due, UNWATCHED_STEP) : due;
}

// Blocks until a socket is active or the time is up, but moves no transfer on; that is left to
// step().
void HttpClient::wait(double seconds) {
    if (transfers_.empty())
        return;
    check(curl_multi_poll(multiOf(multi_), nullptr, 0, static_cast<int>(seconds * 1000), nullptr),
          "curl_multi_poll");
}

void HttpClient::settle(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // The count merely gets the loop started; curl_multi_perform() replaces it with the number
    // still running.
    int running = static_cast<int>(transfers_.size());
    while (running > 0) {
        if (!check(curl_multi_perform(multiOf(multi_), &running), "curl_multi_perform"))
            return;
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (running == 0 || left <= 0)
            return;
        // Less than a millisecond left would round to 0 and make the poll return at once, so the
        // loop would spin until the deadline.
        if (!check(curl_multi_poll(multiOf(multi_), nullptr, 0, std::max(1, static_cast<int>(left * 1000)),
                                   nullptr),
                   "curl_multi_poll"))
            return;
    }
}

// What settle() completed is dropped along with the rest: no callback is called from here.
// Removing from the end shifts no entries.
void HttpClient::finish(double seconds) {
    settle(seconds);
    while (!transfers_.empty())
        remove(transfers_.size() - 1);
}

} // namespace glint
