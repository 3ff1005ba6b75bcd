/*
 * Receives commands in onEvent(), records each one and sends it to a window, a web page, the
 * clipboard, a toast or a network probe. Answers to the game go through answer(), which posts them
 * to the main loop, so none arrives while the command that caused it is still running. The toast
 * is a scene object held by a weak reference and is replaced, not stacked.
 */
#include "platform/DesktopActivity.h"

#include "data/GameData.h"
#include "platform/PhoneInterface.h"
#include "runtime/Camera.h"
#include "runtime/DesignFrame.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"
#include "windows/LeaderboardWins.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace glint {

namespace {
// Design px of one letter of the toast, and its place: centred, near the bottom of the frame.
constexpr int LETTER_WIDTH = 16;
constexpr int LETTER_HEIGHT = 30;
constexpr float TOAST_Y = -3.45f;

// The commands whose text a phone shows as it is.
bool showsItsText(const std::string& command) {
    return command == "TostMessage" || command == "ShowWindows";
}

// Share on a phone offers the phone's ways to pass a line on; the desktop's is the clipboard.
bool shares(const std::string& command) {
    return command == "Share" || command == "FaceBook" || command == "Twitter";
}

// "scheme:" at the start: letters, then letters, digits, "+", "-" or ".".
bool hasScheme(std::string_view text) {
    // The part before the first colon decides: "mailto:x" has a scheme, while ":x", "1a:x" and a
    // plain id such as "com.some.game" have none. The casts are needed because the character tests
    // are undefined for negative values.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (const char c : text.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}
} // namespace

DesktopActivity& DesktopActivity::running(Runtime& runtime) {
    // A host object that lacks the component does not count, and a new object is made.
    if (SceneObject* host = runtime.find(OBJECT_NAME))
        if (auto* activity = host->get<DesktopActivity>())
            return *activity;
    return runtime.create(OBJECT_NAME).add<DesktopActivity>();
}

void DesktopActivity::onEvent(const std::string& command, const std::string& argument) {
    // Recorded before it is acted on, so commands that show nothing are listed too.
    commands_.push_back({command, argument});
    if (!userReported_) {
        // sharedName is read at this moment, so a name set after the first command is not
        // reported.
        userReported_ = true;
        answer("BackUserNameData", sharedName);
    }
    if (command == "GetNetWork")
        checkNetwork();
    else if (command == "ShowLeaderBoard")
        LeaderboardWins::open(runtime());
    else if (shares(command))
        share();
    else if (command == "FeedBack")
        openPage(GameData::feedback_url, UrlOpener::Schemes::WebOrMail, "Opening feedback");
    else if (command == "OpenGooglePlay")
        openPage(appPage(argument), UrlOpener::Schemes::Web, "Opening the store page");
    else if (command == "MoreGame")
        openPage(GameData::more_url, UrlOpener::Schemes::Web, "Opening more games");
    else if (showsItsText(command) && !argument.empty())
        showToast(argument);
    // Adverts, the leaderboard's submission and the phone's own storage have nothing to show here.
}

std::string DesktopActivity::shareLine() {
    const int best = GameData::getHighScore(GameData::scoreMode_Index);
    return best > 0 ? "I scored " + std::to_string(best) + " in Glintfall" : std::string("I play Glintfall");
}

std::string DesktopActivity::appPage(const std::string& id) {
    if (hasScheme(id))
        return id;
    std::string page = GameData::app_page_url;
    // The first "{id}", four characters long, gives way to the escaped id: "p?id={id}&x=1" with
    // "ab" becomes "p?id=ab&x=1". A page without the mark gets the id appended.
    const std::size_t at = page.find("{id}");
    return at == std::string::npos ? page + UrlOpener::escaped(id)
                                   : page.replace(at, 4, UrlOpener::escaped(id));
}

void DesktopActivity::share() {
    const std::string line = shareLine();
    if (clipboard) {
        // A failed copy leaves clipboardText_ at its former line and shows no toast, so the player
        // is not told of a copy that did not happen.
        if (const std::string why = clipboard(line); !why.empty()) {
            runtime().log().warning("desktop: cannot put the line on the clipboard (" + why + ")");
            return;
        }
    }
    clipboardText_ = line;
    showToast("Copied: " + line);
}

void DesktopActivity::openPage(const std::string& url, UrlOpener::Schemes schemes, const std::string& toast) {
    // The toast depends on open() reporting success.
    if (urls.open(url, schemes, runtime().log()))
        showToast(toast);
}

std::string DesktopActivity::toastText() const {
    // toastText_ outlives the toast, so the reference decides whether there is one.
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
    // The source string is also the texture's key, so a repeated text finds the texture made
    // before. A new one is 16 px wide per byte of text: "Copied" gives 96 px.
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
    // The timer holds its own copy of the reference. Reading toast_ when it fires could remove a
    // newer toast.
    rt.wait(toast, TOAST_TIME, [ref = toast_] {
        if (SceneObject* shown = ref.get())
            shown->destroy();
    });
}

void DesktopActivity::checkNetwork() {
    // The flag is shared by the worker, which writes it, and the callback, which reads it
    // afterwards, so it lives until both are done. The address is fetched here, before the worker
    // starts, and the callback touches this activity only once ref shows that its object still
    // exists.
    auto up = std::make_shared<bool>(false);
    runtime().runAsync([up, url = PhoneInterface::requestAddress()] { *up = reachable(url); },
                       [this, up, ref = ObjectRef(&object())] {
                           if (ref.get())
                               answer("CallBackNetState", *up ? "1" : "0");
                       });
}

void DesktopActivity::answer(std::string method, std::string value) {
    // The posted call captures the runtime and not this activity, which may be gone by then. The
    // manager is looked up on delivery; with none in the scene the answer is dropped.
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
    // curl stops once connected and sends no request, so success says nothing about the page
    // behind the address.
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, PROBE_TIMEOUT_MS);
    // Keeps curl from using signals for its time-outs, which is needed off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const bool connected = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    return connected;
}

} // namespace glint
