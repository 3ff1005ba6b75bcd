#include "platform/DesktopActivity.h"

#include "platform/PhoneInterface.h"
#include "runtime/Camera.h"
#include "runtime/DesignFrame.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace glint {

namespace {
// Design px of one letter of the toast, and its place: centred, near the bottom of the frame.
constexpr int LETTER_WIDTH = 16;
constexpr int LETTER_HEIGHT = 30;
constexpr float TOAST_Y = -3.45f;

// What a command shows on a phone's screen; empty for the commands that show nothing here.
std::string toastFor(const std::string& command, const std::string& argument) {
    if (command == "ShowLeaderBoard")
        return "Leaderboard";
    if (command == "MoreGame")
        return "More games";
    if (command == "OpenGooglePlay")
        return "Store page: " + argument;
    if (command == "Share")
        return "Share";
    if (command == "FeedBack")
        return "Feedback";
    if (command == "FaceBook")
        return "Facebook";
    if (command == "Twitter")
        return "Twitter";
    if (command == "TostMessage" || command == "ShowWindows")
        return argument;
    return "";
}

// A command as the log shows it: control characters (the NUL that ends "SubmitScoreAuto") as \xNN.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

DesktopActivity& DesktopActivity::running(Runtime& runtime) {
    if (SceneObject* host = runtime.find(OBJECT_NAME))
        if (auto* activity = host->get<DesktopActivity>())
            return *activity;
    return runtime.create(OBJECT_NAME).add<DesktopActivity>();
}

void DesktopActivity::onEvent(const std::string& command, const std::string& argument) {
    runtime().log().info("phone: " + printable(command) + " \"" + printable(argument) + "\"");
    commands_.push_back({command, argument});
    if (!userReported_) {
        userReported_ = true;
        answer("BackUserNameData", sharedName);
    }
    if (command == "GetNetWork")
        checkNetwork();
    if (const std::string text = toastFor(command, argument); !text.empty())
        showToast(text);
}

std::string DesktopActivity::toastText() const {
    return toast_.get() ? toastText_ : std::string();
}

void DesktopActivity::showToast(const std::string& text) {
    Runtime& rt = runtime();
    if (SceneObject* old = toast_.get())
        old->destroy();
    // On the camera, so that the toast stays on screen while the pages slide.
    SceneObject* parent = rt.mainCamera() ? &rt.mainCamera()->object() : &object();
    SceneObject& toast = rt.create("Toast", parent);
    toast.setPosition({parent->position().x, TOAST_Y, 0});
    const std::string source = "glyph:text0:" + text;
    const Texture* texture = rt.texture(source);
    if (!texture)
        texture =
            &rt.addTexture({source, LETTER_WIDTH * static_cast<int>(text.size()), LETTER_HEIGHT, source});
    auto& picture = toast.add<PictureRenderer>(texture, static_cast<float>(texture->width) * DesignFrame::PX,
                                               static_cast<float>(texture->height) * DesignFrame::PX);
    picture.sortingLayer = "Toast";
    picture.order = 1000;
    toast_ = ObjectRef(&toast);
    toastText_ = text;
    rt.wait(toast, TOAST_TIME, [ref = toast_] {
        if (SceneObject* shown = ref.get())
            shown->destroy();
    });
}

void DesktopActivity::checkNetwork() {
    auto up = std::make_shared<bool>(false);
    runtime().runAsync([up, url = PhoneInterface::requestAddress()] { *up = reachable(url); },
                       [this, up, ref = ObjectRef(&object())] {
                           if (ref.get())
                               answer("CallBackNetState", *up ? "1" : "0");
                       });
}

void DesktopActivity::answer(std::string method, std::string value) {
    Runtime* rt = &runtime();
    rt->post([rt, method = std::move(method), value = std::move(value)] {
        if (SceneObject* manager = rt->find("AndroidManager"))
            manager->call(method, Value(value));
    });
}

bool DesktopActivity::reachable(const std::string& url) {
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, PROBE_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const bool connected = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    return connected;
}

} // namespace glint
