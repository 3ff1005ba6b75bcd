#include "server/GlintServer.h"

#include "server/CannedReplies.h"
#include "server/ConfigKeys.h"
#include "server/LeaderboardService.h"
#include "server/RequestRecorder.h"
#include "server/SyncService.h"

#include <httplib.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace glint::server {

namespace {
constexpr const char* JSON_TYPE = "application/json";

int bindTo(httplib::Server& http, const std::string& host, int port) {
    const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    return bound;
}

// The Content-Length of a request, 0 when it has none; one that does not parse counts as too large.
std::uint64_t declaredLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length"))
        return 0;
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    return ec == std::errc() && end == text.data() + text.size() ? length : UINT64_MAX;
}

std::string refusal(int status) {
    switch (status) {
    case 404:
        return "nothing here";
    case 405:
        return "method not allowed";
    case 413:
        return "the request body is larger than " + std::to_string(GlintServer::MAX_BODY) + " bytes";
    default:
        return "HTTP status " + std::to_string(status);
    }
}

std::string contentType(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}
} // namespace

GlintServer::GlintServer(SyncService& service, Options options)
    : service_(service), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
    prepare(*http_);
    answerPost(*http_);
    if (options_.leaderboard)
        http_->Get("/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t query = req.target.find('?');
            const SyncService::Reply reply = options_.leaderboard->handle(
                query == std::string::npos ? std::string_view()
                                           : std::string_view(req.target).substr(query + 1));
            res.status = reply.status;
            res.set_content(reply.body, JSON_TYPE);
        });
    serveIcons(*http_);
    if (options_.iconPort >= 0) {
        iconHttp_ = std::make_unique<httplib::Server>();
        prepare(*iconHttp_);
        serveIcons(*iconHttp_);
    }
}

GlintServer::~GlintServer() = default;

void GlintServer::prepare(httplib::Server& http) {
    http.set_payload_max_length(MAX_BODY);
    // Every refusal (unknown path, body too large, a failed handler) goes out as JSON.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return;
        res.set_content(SyncService::error(res.status, 0, refusal(res.status)).body, JSON_TYPE);
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(SyncService::error(500, 0, "the server failed on this request").body, JSON_TYPE);
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::cerr << "glintfall-server: " << req.method << ' ' << req.path << ' ' << res.status << '\n';
    });
}

void GlintServer::answerPost(httplib::Server& http) {
    // The body is read here rather than by cpp-httplib, whose own limit for forms is 8 KiB and which does not
    // bound a body read this way.
    http.Post("/", [this](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& content) {
        std::string body;
        bool tooLarge = declaredLength(req) > MAX_BODY;
        if (!tooLarge)
            content([&](const char* data, std::size_t length) {
                tooLarge = body.size() + length > MAX_BODY;
                if (!tooLarge)
                    body.append(data, length);
                return !tooLarge;
            });
        if (tooLarge) {
            // The rest of the body is still on the connection.
            res.set_header("Connection", "close");
            res.status = 413;
            return;
        }
        std::string why;
        const std::optional<FormFields> form = FormParser::parse(body, why);
        if (options_.recorder)
            options_.recorder->record(req.path, body, form);
        if (options_.canned) {
            const std::string* synctype = form ? FormParser::find(*form, "synctype") : nullptr;
            if (auto canned = options_.canned->take(synctype ? *synctype : "")) {
                res.status = canned->status;
                res.set_content(canned->body, JSON_TYPE);
                return;
            }
        }
        const SyncService::Reply reply =
            form ? service_.handle(*form) : SyncService::error(400, SyncService::MALFORMED, why);
        res.status = reply.status;
        res.set_content(reply.body, JSON_TYPE);
    });
}

void GlintServer::serveIcons(httplib::Server& http) {
    http.Get(R"(/images/icon/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        // Only a plain name of a file in the folder itself: no "..", no separator, no hidden file.
        const std::filesystem::path file = options_.icons / name;
        std::error_code ec;
        if (options_.icons.empty() || !ConfigKeys::isFileName(name) ||
            !std::filesystem::is_regular_file(file, ec)) {
            res.status = 404;
            return;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            res.status = 500;
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        res.set_content(bytes.str(), contentType(file));
    });
}

int GlintServer::bind() {
    const int port = bindTo(*http_, options_.host, options_.port);
    if (iconHttp_)
        boundIconPort_ = bindTo(*iconHttp_, options_.host, options_.iconPort);
    return port;
}

void GlintServer::run() {
    std::thread icons;
    if (iconHttp_)
        icons = std::thread([this] { iconHttp_->listen_after_bind(); });
    http_->listen_after_bind();
    if (icons.joinable()) {
        iconHttp_->stop();
        icons.join();
    }
}

void GlintServer::stop() {
    http_->stop();
    if (iconHttp_)
        iconHttp_->stop();
}

} // namespace glint::server
