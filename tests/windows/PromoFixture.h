#pragma once

#include "app/GameControl.h"
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "data/GameData.h"
#include "platform/LoopbackServer.h"
#include "platform/PhoneInterface.h"
#include "platform/StepUntil.h"
#include "platform/UHttp.h"
#include "runtime/Runtime.h"

#include <stb_image_write.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace glint {

// The maker's server on loopback: promotion icons under "/images/icon/", and "{}" to every post, which the
// game takes as a network that works. A base of the fixture, so that it outlives the run time and its
// client.
struct IconServer {
    std::mutex lock;
    std::map<std::string, std::string> icons; // file name -> bytes
    std::multiset<std::string> asked;         // file names
    test::LoopbackServer web;

    IconServer() {
        web.server.Get("/images/icon/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard guard(lock);
            const std::string name = req.matches[1];
            asked.insert(name);
            const auto it = icons.find(name);
            if (it == icons.end())
                res.status = 404;
            else
                res.set_content(it->second, "image/png");
        });
        web.server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        web.start();
    }

    void serve(const std::string& name, std::string bytes) {
        const std::lock_guard guard(lock);
        icons[name] = std::move(bytes);
    }
    void withdraw(const std::string& name) {
        const std::lock_guard guard(lock);
        icons.erase(name);
    }
    int hits(const std::string& name) {
        const std::lock_guard guard(lock);
        return static_cast<int>(asked.count(name));
    }

    // A PNG picture of that size.
    static std::string png(int width, int height) {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<unsigned char>(i * 5);
        std::string out;
        stbi_write_png_to_func(
            [](void* to, void* data, int size) {
                static_cast<std::string*>(to)->append(static_cast<const char*>(data),
                                                      static_cast<std::size_t>(size));
            },
            &out, width, height, 3, rgb.data(), width * 3);
        return out;
    }
};

// The whole scene with the server above as GameData.ServerHost, for its icons and its posts. The
// process-wide state is put back at the end too.
struct PromoFixture : IconServer, PageFixture {
    PromoFixture() {
        GameData::ServerHost = web.url("/");
        PhoneInterface::serverPort = web.port();
    }
    ~PromoFixture() override { test::ProcessState::reset(); }

    MenuPage& menu() { return *page<MenuPage>(); }

    // Steps frames until `done` holds, waiting on the network in between; false after 400 frames.
    template <class Pred> bool until(Pred done) { return test::stepUntil(rt, done); }
};

} // namespace glint
