/*
 * Serves HTTP through libmicrohttpd: bind() opens one or two ports, run() starts a daemon on each
 * and waits until stop() is called. For a request, access() can run several times: it picks a
 * route, gathers the body of a post in a Request and, once all is in, passes it to post(), icon(),
 * leaderboard() or refuse(), whose replies go out through send(). completed() then frees the
 * Request. One ConnectionWatch, shared by the daemons, is told of each step by notify(), send()
 * and completed(), so it must exist before the first daemon starts and outlive the last.
 */
#include "server/GlintServer.h"

#include "server/CannedReplies.h"
#include "server/ConfigKeys.h"
#include "server/ConnectionWatch.h"
#include "server/LeaderboardService.h"
#include "server/LineThrottle.h"
#include "server/ListenSocket.h"
#include "server/PrintableText.h"
#include "server/RequestRecorder.h"
#include "server/SyncService.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace glint::server {

namespace {
constexpr const char* JSON_TYPE = "application/json";
constexpr std::string_view ICON_PATH = "/images/icon/";

// A request between its headers and its reply.
struct Request {
    // Chosen once, from the headers, and kept for the later calls of access(). WrongMethod ends in
    // a 405 and Nowhere in a 404.
    enum class Route { Post, Icon, Leaderboard, WrongMethod, Nowhere } route;
    std::string body; // of a post, as it comes in
    bool tooLarge = false;
};

std::string refusal(unsigned status) {
    switch (status) {
    case MHD_HTTP_NOT_FOUND:
        return "nothing here";
    case MHD_HTTP_METHOD_NOT_ALLOWED:
        return "method not allowed";
    case MHD_HTTP_CONTENT_TOO_LARGE:
        return "the request body is larger than " + std::to_string(GlintServer::MAX_BODY) + " bytes";
    default:
        return "HTTP status " + std::to_string(status);
    }
}

// The extension is compared as it is written, so "a.PNG" goes out as application/octet-stream.
std::string contentType(std::string_view name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The declared Content-Length; one that does not parse counts as too large.
std::uint64_t declaredLength(MHD_Connection* connection) {
    const char* text =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    // A body sent in chunks has no such header. It counts as 0 here and is measured by access() as
    // it comes in.
    if (!text)
        return 0;
    const std::string_view digits(text);
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // The digits must fill the whole value: "12x" stops before the x and gives UINT64_MAX, which
    // is above MAX_BODY and so is refused for a post.
    return ec == std::errc() && end == digits.data() + digits.size() ? length : UINT64_MAX;
}

// Gives "?" when the address is not known or is neither IPv4 nor IPv6, so that a log line can
// still be written.
std::string clientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char text[INET6_ADDRSTRLEN] = "?";
    if (info && info->client_addr) {
        const sockaddr* address = info->client_addr;
        if (address->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
        else if (address->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                      sizeof text);
    }
    return text;
}

void writeLine(const std::string& line) {
    // In one piece, so that lines of several threads do not mix.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Every byte but the unreserved ones as %XX.
std::string percentEncoded(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, because a negative char would give a negative index into HEX after the shift.
        // The byte 0xE9 becomes "%E9": 0xE9 >> 4 is 14 and 0xE9 & 0xF is 9.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        }
    }
    return out;
}
} // namespace

// One listening port. libmicrohttpd holds its address as the argument of access(), so it must not
// move or go while the daemon runs; endpoints_ therefore holds pointers.
struct GlintServer::Endpoint {
    GlintServer* server;
    bool posts; // false: the icons alone
    std::unique_ptr<ListenSocket> socket;
    // Set only while the daemon runs: run() clears it after stopping, and the destructor stops
    // those that are still set.
    MHD_Daemon* daemon = nullptr;
};

struct GlintServer::Http {
    // The record that notify() stored for this connection, or null when it could store none.
    static ConnectionWatch::Connection* watched(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<ConnectionWatch::Connection*>(info->socket_context) : nullptr;
    }

    // Queues `response` (taking it over), after which the request is no longer waited for; logs it.
    static MHD_Result send(GlintServer& server, MHD_Connection* connection, const char* method,
                           const char* url, unsigned status, MHD_Response* response) {
        // MHD_NO makes libmicrohttpd close the connection without a reply.
        if (!response)
            return MHD_NO;
        // Lifts the deadline before the reply is queued, so that the watch does not cut off a long
        // reply; completed() sets the next one.
        if (ConnectionWatch::Connection* watchedConnection = watched(connection))
            server.watch_->received(watchedConnection);
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        // The queue holds a reference of its own, so this one is given up whether or not queueing
        // worked.
        MHD_destroy_response(response);
        // Method and path come from the client. They are escaped so that a control byte in them
        // cannot forge or break a log line.
        writeLine("glintfall-server: " + clientAddress(connection) + ' ' + PrintableText::escape(method) +
                  ' ' + PrintableText::escape(url) + ' ' + std::to_string(status) + '\n');
        return queued;
    }

    // The body is copied because it often belongs to a reply that is gone before libmicrohttpd has
    // sent it. The cast only fits the C signature. Gives null on failure, which send() accepts.
    static MHD_Response* jsonResponse(const std::string& body) {
        MHD_Response* response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                                 MHD_RESPMEM_MUST_COPY);
        if (response)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, JSON_TYPE);
        return response;
    }

    // Sends an error in the JSON form the service's own replies have, with the text from
    // refusal(). Headers are added before send(), since the response is given away there.
    static MHD_Result refuse(GlintServer& server, MHD_Connection* connection, const char* method,
                             const char* url, unsigned status) {
        MHD_Response* response =
            jsonResponse(SyncService::error(static_cast<int>(status), 0, refusal(status)).body);
        if (response && status == MHD_HTTP_METHOD_NOT_ALLOWED)
            MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, MHD_HTTP_METHOD_POST);
        // The rest of a body that is too large may still be on its way.
        if (response && status == MHD_HTTP_CONTENT_TOO_LARGE)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        return send(server, connection, method, url, status, response);
    }

    // The file itself, sent from the page cache (sendfile), never a part of it.
    static MHD_Result icon(GlintServer& server, MHD_Connection* connection, const char* method,
                           const char* url) {
        // route() has checked the prefix, so the cut is within the text: "/images/icon/a.png"
        // gives "a.png".
        const std::string_view name = std::string_view(url).substr(ICON_PATH.size());
        // Only a plain name of a file in the folder itself: no "..", no separator, no hidden file.
        const std::filesystem::path& folder = server.options_.icons;
        if (folder.empty() || !ConfigKeys::isFileName(name))
            return refuse(server, connection, method, url, MHD_HTTP_NOT_FOUND);
        // Not blocking: opening a FIFO someone left there would wait for a writer.
        const int fd = open((folder / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The open file is examined, not its path, so the type and size belong to the very file
        // that is sent even if the name is given to another one meanwhile.
        struct stat file {};
        if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
            if (fd >= 0)
                close(fd);
            return refuse(server, connection, method, url, MHD_HTTP_NOT_FOUND);
        }
        // From here on the response owns the descriptor and closes it when it is destroyed. Only
        // if no response could be made does it have to be closed by hand.
        MHD_Response* response = MHD_create_response_from_fd64(static_cast<std::uint64_t>(file.st_size), fd);
        if (!response) {
            close(fd);
            return MHD_NO;
        }
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType(name).c_str());
        // A HEAD request takes this way too; libmicrohttpd then sends the headers without the
        // file.
        return send(server, connection, method, url, MHD_HTTP_OK, response);
    }

    static MHD_Result post(GlintServer& server, MHD_Connection* connection, const char* method,
                           const char* url, const std::string& body) {
        std::string why;
        const std::optional<FormFields> form = FormParser::parse(body, why);
        // Recorded before anything answers, so requests that get a canned reply and forms that did
        // not parse are in the record as well.
        if (server.options_.recorder)
            server.options_.recorder->record(url, body, form);
        // A canned reply takes the place of the service's, even for a malformed form. When take()
        // has none to give, the request goes on to the service.
        if (server.options_.canned) {
            const std::string* synctype = form ? FormParser::find(*form, "synctype") : nullptr;
            if (const std::optional<CannedReplies::Reply> canned =
                    server.options_.canned->take(synctype ? *synctype : ""))
                return send(server, connection, method, url, static_cast<unsigned>(canned->status),
                            jsonResponse(canned->body));
        }
        const SyncService::Reply reply =
            form ? server.service_.handle(*form) : SyncService::error(400, SyncService::MALFORMED, why);
        return send(server, connection, method, url, static_cast<unsigned>(reply.status),
                    jsonResponse(reply.body));
    }

    // The query of a request as a form's text: libmicrohttpd hands its arguments over decoded, so they are
    // encoded again for a handler that reads them as a form.
    static std::string query(MHD_Connection* connection) {
        std::string out;
        // The lambda captures nothing, since it has to become a C function pointer; the text
        // reaches it through `cls`. A value sent as "x%26y" arrives as "x&y" and is written as
        // "x%26y" again, so it stays one field.
        MHD_get_connection_values(
            connection, MHD_GET_ARGUMENT_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                auto& text = *static_cast<std::string*>(cls);
                if (!text.empty())
                    text += '&';
                text += percentEncoded(key);
                // An argument sent without '=' has a null value and is written as its name alone.
                if (value)
                    text.append("=").append(percentEncoded(value));
                // MHD_YES asks for the next argument; MHD_NO would end the walk early.
                return MHD_YES;
            },
            &out);
        return out;
    }

    static MHD_Result leaderboard(GlintServer& server, MHD_Connection* connection, const char* method,
                                  const char* url) {
        // Not null here: route() gives Leaderboard only when the service is set.
        const SyncService::Reply reply = server.options_.leaderboard->handle(query(connection));
        return send(server, connection, method, url, static_cast<unsigned>(reply.status),
                    jsonResponse(reply.body));
    }

    // The first match wins, and "/" and "/leaderboard" exist only where posts are served. On the
    // icon port "/" is Nowhere and gets a 404. An icon path with another method than GET or HEAD
    // is Nowhere too, not WrongMethod.
    static Request::Route route(const Endpoint& endpoint, std::string_view path, std::string_view method) {
        if (endpoint.posts && path == "/")
            return method == MHD_HTTP_METHOD_POST ? Request::Route::Post : Request::Route::WrongMethod;
        if (endpoint.posts && path == "/leaderboard" && endpoint.server->options_.leaderboard)
            return method == MHD_HTTP_METHOD_GET ? Request::Route::Leaderboard : Request::Route::WrongMethod;
        if (path.starts_with(ICON_PATH) && (method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD))
            return Request::Route::Icon;
        return Request::Route::Nowhere;
    }

    // Everything but a post, which needs its body first.
    static MHD_Result answer(GlintServer& server, MHD_Connection* connection, const char* method,
                             const char* url, Request::Route to) {
        if (to == Request::Route::Icon)
            return icon(server, connection, method, url);
        if (to == Request::Route::Leaderboard)
            return leaderboard(server, connection, method, url);
        return refuse(server, connection, method, url,
                      to == Request::Route::WrongMethod ? MHD_HTTP_METHOD_NOT_ALLOWED : MHD_HTTP_NOT_FOUND);
    }

    // Called when the request line and headers are in, then with each piece of the body, then once more
    // when the request is in. A reply made before the request is in closes the connection after it, so
    // only a body that is not wanted is answered early, unread.
    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* data, std::size_t* size, void** state) {
        const Endpoint& endpoint = *static_cast<Endpoint*>(cls);
        GlintServer& server = *endpoint.server;
        // The state is null on a request's first call only. A Request put there brings the later
        // calls past this block; an early answer leaves it null.
        if (!*state) {
            const Request::Route to = route(endpoint, url, method);
            const std::uint64_t length = declaredLength(connection);
            // MAX_BODY itself is allowed: a declared 65536 bytes are read, 65537 are refused.
            if (to == Request::Route::Post && length > MAX_BODY)
                return refuse(server, connection, method, url, MHD_HTTP_CONTENT_TOO_LARGE);
            if (to != Request::Route::Post && length > 0)
                return answer(server, connection, method, url, to);
            *state = new Request{to};
            // No reply is queued yet, which tells libmicrohttpd to go on and call again with the
            // body or at its end.
            return MHD_YES;
        }
        Request& request = *static_cast<Request*>(*state);
        if (*size > 0) {
            // A body sent without a length is dropped once it passes the limit (as is any body of a request
            // that takes none); it is read to its end, or to the connection's time limit, only so that the
            // reply can be sent.
            request.tooLarge = request.tooLarge || request.route != Request::Route::Post ||
                               request.body.size() + *size > MAX_BODY;
            // Swapping with an empty string gives the memory back at once, where clear() may keep
            // it until the request ends.
            if (request.tooLarge)
                std::string().swap(request.body);
            else
                request.body.append(data, *size);
            *size = 0;
            // The size was set to 0 to say that the whole piece is used up; what is left over
            // would be handed in again.
            return MHD_YES;
        }
        // A call with a size of 0 after the first one means that the request is complete, so a
        // reply is due now.
        if (request.route != Request::Route::Post)
            return answer(server, connection, method, url, request.route);
        if (request.tooLarge)
            return refuse(server, connection, method, url, MHD_HTTP_CONTENT_TOO_LARGE);
        return post(server, connection, method, url, request.body);
    }

    // Runs at the end of a request, however it ended. The state is null after an early answer,
    // which delete allows. The connection may stay open, so its time for the next request starts
    // here.
    static void completed(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Request*>(*state);
        *state = nullptr;
        if (ConnectionWatch::Connection* watchedConnection = watched(connection))
            static_cast<GlintServer*>(cls)->watch_->answered(watchedConnection);
    }

    // Ties a watch record to a connection for as long as it is open. On closing, the record is
    // taken out while the socket is still open, and the context is cleared because closed() frees
    // the record.
    static void notify(void* cls, MHD_Connection* connection, void** socketContext,
                       MHD_ConnectionNotificationCode code) {
        ConnectionWatch& watch = *static_cast<GlintServer*>(cls)->watch_;
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            *socketContext = info ? watch.opened(info->connect_fd) : nullptr;
        } else if (*socketContext) {
            watch.closed(static_cast<ConnectionWatch::Connection*>(*socketContext));
            *socketContext = nullptr;
        }
    }

    static void log(void* cls, const char* format, va_list args) {
        std::uint64_t dropped = 0;
        // `dropped` comes back with the number of messages held back before this one, which is
        // reported first.
        if (!static_cast<GlintServer*>(cls)->httpLog_.admit(LineThrottle::Clock::now(), dropped))
            return;
        if (dropped > 0)
            writeLine("glintfall-server: http: " + std::to_string(dropped) + " more messages not shown\n");
        // vsnprintf cuts a message to 511 characters and ends it with a zero.
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        std::string_view message(text);
        // The line gets a newline of its own below.
        while (message.ends_with('\n'))
            message.remove_suffix(1);
        writeLine("glintfall-server: http: " + PrintableText::escape(message) + '\n');
    }
};

GlintServer::GlintServer(SyncService& service, Options options)
    : service_(service), options_(std::move(options)) {}

// Daemons are still set here if run() threw halfway, for example when the second port failed after
// the first had started. They are stopped before the members go, because their callbacks use
// watch_ and httpLog_.
GlintServer::~GlintServer() {
    for (const std::unique_ptr<Endpoint>& endpoint : endpoints_)
        if (endpoint->daemon)
            MHD_stop_daemon(endpoint->daemon);
}

// The order is relied on elsewhere: the posts' port comes first, and iconPort() looks for the
// icons' port at index 1. The number returned is the socket's own, which matters when the option
// is 0 and the system picks one.
int GlintServer::bind() {
    endpoints_.clear();
    endpoints_.push_back(std::make_unique<Endpoint>(
        Endpoint{this, true, std::make_unique<ListenSocket>(options_.host, options_.port)}));
    if (options_.iconPort >= 0)
        endpoints_.push_back(std::make_unique<Endpoint>(
            Endpoint{this, false, std::make_unique<ListenSocket>(options_.host, options_.iconPort)}));
    return endpoints_.front()->socket->port();
}

int GlintServer::iconPort() const {
    return endpoints_.size() > 1 ? endpoints_[1]->socket->port() : -1;
}

void GlintServer::run() {
    if (endpoints_.empty())
        bind();
    const Limits& limits = options_.limits;
    // Made before any daemon starts, since notify() uses it from the first connection on.
    watch_ = std::make_unique<ConnectionWatch>(std::chrono::seconds(limits.timeoutSeconds));
    for (const std::unique_ptr<Endpoint>& endpoint : endpoints_) {
        // The daemons run the callbacks on threads of their own; the thread in run() only starts
        // them and waits.
        const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_ERROR_LOG |
                               (endpoint->socket->ipv6() ? MHD_USE_IPv6 : 0);
        const auto callback = [](auto function) { return reinterpret_cast<intptr_t>(function); };
        // The logger comes first so that messages about the options after it already go through
        // log(). Values travel as intptr_t, hence the casts of the callbacks.
        std::vector<MHD_OptionItem> settings = {
            {MHD_OPTION_EXTERNAL_LOGGER, callback(&Http::log), this},
            {MHD_OPTION_LISTEN_SOCKET, endpoint->socket->fd(), nullptr},
            {MHD_OPTION_CONNECTION_LIMIT, limits.connections, nullptr},
            {MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perAddress, nullptr},
            {MHD_OPTION_CONNECTION_TIMEOUT, limits.timeoutSeconds, nullptr},
            {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(limits.connectionMemory), nullptr},
            {MHD_OPTION_NOTIFY_COMPLETED, callback(&Http::completed), this},
            {MHD_OPTION_NOTIFY_CONNECTION, callback(&Http::notify), this},
        };
        // A pool is asked for only when there is more than one thread; otherwise the daemon's
        // single thread does the work.
        if (limits.threads > 1)
            settings.push_back({MHD_OPTION_THREAD_POOL_SIZE, limits.threads, nullptr});
        settings.push_back({MHD_OPTION_END, 0, nullptr});
        // The port of 0 is not used, as the listening socket is given in the settings. The two
        // nulls mean that no callback filters clients by address.
        endpoint->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Http::access, endpoint.get(),
                                            MHD_OPTION_ARRAY, settings.data(), MHD_OPTION_END);
        if (!endpoint->daemon)
            throw std::runtime_error("cannot serve on port " + std::to_string(endpoint->socket->port()));
        endpoint->socket->release(); // the daemon closes it
    }
    std::unique_lock lock(mutex_);
    // The condition also covers a stop() that came before this wait. stopping_ is not set back, so
    // a later run() would end as soon as it gets here.
    stopped_.wait(lock, [this] { return stopping_; });
    for (const std::unique_ptr<Endpoint>& endpoint : endpoints_) {
        // Returns once the daemon's threads have ended and its connections are closed, so no
        // callback runs afterwards.
        MHD_stop_daemon(endpoint->daemon);
        endpoint->daemon = nullptr;
    }
    // Only now, because closing the connections above still calls closed() on it.
    watch_.reset();
}

void GlintServer::stop() {
    {
        // The flag changes under the mutex, so the change cannot fall between run()'s check and
        // its sleep and be missed.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

} // namespace glint::server
