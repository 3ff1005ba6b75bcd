/*
 * Drives many simulated clients from a few threads, each running its share of them through one
 * libcurl multi handle. run() splits the clients into ranges, gives each thread a result of its
 * own and merges these once the threads are joined. Inside work() a client has one post at a time:
 * form() picks the body and moves the client's state on, and a finished post makes way for the
 * next until the end time passes or the run is cancelled. curl_global_init should come before
 * run(), since several threads create handles at once.
 */
#include "LoadClients.h"

#include <curl/curl.h>

#include <memory>
#include <thread>

namespace glint::bench {

namespace {
using Clock = std::chrono::steady_clock;

// One client: its device, its post under way and where the reply goes.
struct Client {
    CURL* easy = nullptr;
    std::string from;
    std::string url;
    std::string reply;
    std::string device;
    int devices = 0;
    int run = 0; // of the device, from 0
    // Flips on every post, so that start requests and uploads alternate.
    bool uploadNext = false;
    bool configured = false;
    LoadClients::Post post = LoadClients::REGISTRATION;
    Clock::time_point started;
};

// libcurl's write callback, called for each piece of the reply. Returning anything but the number
// of bytes given would make the transfer fail.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// Also advances the client's state, so it is called exactly once per post. With runsPerDevice = 2
// a device sends registration, upload (gems=0, score=100), configuration with ver=0, upload
// (gems=1, score=200); the emptied device name then makes the next call start a new device.
std::string form(Client& client, int runsPerDevice) {
    const std::string head = "appId=22&phoneType=android";
    const std::string phone = "&Ratio=1080x2400&PName=Pixel%207&Emails=";
    if (client.uploadNext) {
        client.post = LoadClients::UPLOAD;
        client.uploadNext = false;
        const std::string score = std::to_string(100 * (client.run + 1));
        const std::string body = "synctype=updatedata&" + head + "&phoneId=" + client.device +
                                 "&gems=" + std::to_string(client.run) + "&score=" + score +
                                 "&lStarString=1&lScoreString=1" + phone;
        if (++client.run == runsPerDevice) {
            client.run = 0;
            client.device.clear();
        }
        return body;
    }
    client.uploadNext = true;
    if (client.device.empty()) {
        client.device = client.from + "-" + std::to_string(client.devices++);
        client.configured = false;
        client.post = LoadClients::REGISTRATION;
        return "synctype=updatedata&" + head + "&phoneId=" + client.device + phone;
    }
    client.post = LoadClients::CONFIGURATION;
    const std::string ver = client.configured ? "1" : "0";
    client.configured = true;
    return "synctype=branddata&" + head + "&ver=" + ver;
}
} // namespace

// Keeps the threads between 1 and the number of clients, so that run() never divides by zero: 64
// threads for 50 clients become 50.
LoadClients::LoadClients(std::vector<int> ports, int clients, int threads, bool keepAlive, int runsPerDevice)
    : ports_(std::move(ports)), clients_(clients), threads_(std::max(1, std::min(threads, clients))),
      keepAlive_(keepAlive), runsPerDevice_(runsPerDevice) {}

LoadClients::Result LoadClients::run(std::chrono::milliseconds duration,
                                     const std::atomic<bool>& cancelled) const {
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + duration;
    std::vector<Result> results(static_cast<std::size_t>(threads_));
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_; ++t) {
        // These bounds cover every client once: 50 clients on 4 threads start at 0, 12, 25 and 37,
        // in shares of 12, 13, 12 and 13.
        const int first = clients_ * t / threads_;
        const int count = clients_ * (t + 1) / threads_ - first;
        threads.emplace_back(
            [this, first, count, end, &cancelled, &result = results[static_cast<std::size_t>(t)]] {
                work(first, count, end, cancelled, result);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    Result total;
    // The planned length, since posts that finish after it are not counted.
    total.seconds = std::chrono::duration<double>(duration).count();
    for (const Result& result : results) {
        total.errors += result.errors;
        for (int p = 0; p < POSTS; ++p)
            total.latencyUs[p].insert(total.latencyUs[p].end(), result.latencyUs[p].begin(),
                                      result.latencyUs[p].end());
    }
    return total;
}

void LoadClients::work(int first, int count, Clock::time_point end, const std::atomic<bool>& cancelled,
                       Result& result) const {
    CURLM* multi = curl_multi_init();
    // Must not be resized after this: libcurl keeps pointers to the elements and to their reply
    // strings.
    std::vector<Client> clients(static_cast<std::size_t>(count));
    const auto begin = [&](Client& client) {
        const std::string body = form(client, runsPerDevice_);
        client.reply.clear();
        // Copied by libcurl, because body is gone before the transfer runs.
        curl_easy_setopt(client.easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        client.started = Clock::now();
        curl_multi_add_handle(multi, client.easy);
    };
    for (int i = 0; i < count; ++i) {
        Client& client = clients[static_cast<std::size_t>(i)];
        const int k = first + i;
        client.from = "127.1." + std::to_string(k / 250) + "." + std::to_string(1 + k % 250);
        client.url =
            "http://127.0.0.1:" + std::to_string(ports_[static_cast<std::size_t>(k) % ports_.size()]) + "/";
        client.easy = curl_easy_init();
        curl_easy_setopt(client.easy, CURLOPT_URL, client.url.c_str());
        curl_easy_setopt(client.easy, CURLOPT_INTERFACE, client.from.c_str());
        // Keeps libcurl from using signals, which are process-wide and do not suit several
        // threads.
        curl_easy_setopt(client.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(client.easy, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(client.easy, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(client.easy, CURLOPT_WRITEDATA, &client.reply);
        curl_easy_setopt(client.easy, CURLOPT_PRIVATE, &client);
        if (!keepAlive_) {
            curl_easy_setopt(client.easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(client.easy, CURLOPT_FORBID_REUSE, 1L);
        }
        begin(client);
    }
    int running = count;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Client* client = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &client);
            long status = 0;
            curl_easy_getinfo(client->easy, CURLINFO_RESPONSE_CODE, &status);
            curl_multi_remove_handle(multi, client->easy);
            const Clock::time_point now = Clock::now();
            // Past the end, or once cancelled, nothing is begun again, so running falls to 0 as
            // the open posts finish or time out.
            if (now <= end && !cancelled) {
                const bool answered = message->data.result == CURLE_OK && status == 200 &&
                                      client->reply.find("\"state\":\"success\"") != std::string::npos;
                if (answered)
                    result.latencyUs[client->post].push_back(static_cast<std::uint32_t>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now - client->started)
                            .count()));
                else
                    ++result.errors;
                begin(*client);
                // curl_multi_perform counted before this post was added; without the increment the
                // loop could end with it still open.
                ++running;
            }
        }
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    for (Client& client : clients)
        curl_easy_cleanup(client.easy);
    curl_multi_cleanup(multi);
}

} // namespace glint::bench
