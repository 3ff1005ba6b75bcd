#include "program/ScriptConsole.h"

#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

namespace glint {

namespace {
constexpr float DESIGN_W = 480;
constexpr float DESIGN_H = 800;

std::string_view trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (true) {
        i = s.find_first_not_of(" \t", i);
        if (i == std::string_view::npos)
            return out;
        const std::size_t end = s.find_first_of(" \t", i);
        out.push_back(s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        if (end == std::string_view::npos)
            return out;
        i = end;
    }
}

bool number(std::string_view text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// First active object of that name, depth first in scene order, whose touch area would take a touch.
TouchArea* touchAreaNamed(SceneObject& root, std::string_view name) {
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed() || !o->activeSelf())
            continue;
        if (o->name() == name)
            if (auto* area = o->get<TouchArea>(); area && area->live())
                return area;
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}
} // namespace

ScriptConsole::ScriptConsole(Runtime& runtime, std::ostream& out, Hooks hooks)
    : runtime_(runtime), out_(out), hooks_(std::move(hooks)) {}

void ScriptConsole::fail(const std::string& message) {
    out_ << "error: " << message << '\n';
    failed_ = true;
}

void ScriptConsole::frame() {
    if (hooks_.beforeStep)
        hooks_.beforeStep();
    runtime_.step(FRAME);
}

void ScriptConsole::frames(float seconds) {
    const long n = std::lround(seconds / FRAME);
    for (long i = 0; i < n; ++i)
        frame();
}

void ScriptConsole::designToScreen(float x, float y, float& sx, float& sy) const {
    const Camera* camera = runtime_.mainCamera();
    if (!camera) {
        sx = x / DESIGN_W * static_cast<float>(runtime_.screenWidth());
        sy = y / DESIGN_H * static_cast<float>(runtime_.screenHeight());
        return;
    }
    const Vec3 p = camera->worldToScreen({(x - DESIGN_W / 2) / 100, (DESIGN_H / 2 - y) / 100, 0});
    sx = p.x;
    sy = p.y;
}

bool ScriptConsole::execute(std::string_view line) {
    if (quit_)
        return false;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    line = trim(line);
    if (line.empty())
        return true;
    const std::vector<std::string_view> w = words(line);
    const std::string_view command = w[0];
    const std::string_view rest = trim(line.substr(command.size()));

    auto arity = [&](std::size_t n, const char* form) {
        if (w.size() == n + 1)
            return true;
        fail(std::string(command) + " takes " + form);
        return false;
    };
    auto point = [&](float& sx, float& sy) {
        float x = 0;
        float y = 0;
        if (!arity(2, "X Y (design pixels)"))
            return false;
        if (!number(w[1], x) || !number(w[2], y)) {
            fail(std::string(command) + ": '" + std::string(rest) + "' is not X Y in design pixels");
            return false;
        }
        designToScreen(x, y, sx, sy);
        return true;
    };

    float sx = 0;
    float sy = 0;
    if (command == "wait") {
        float seconds = 0;
        if (arity(1, "S (seconds)")) {
            if (!number(w[1], seconds) || seconds < 0)
                fail("wait: '" + std::string(w[1]) + "' is not a number of seconds");
            else
                frames(seconds);
        }
    } else if (command == "tap") {
        if (point(sx, sy)) {
            runtime_.pointerDown(sx, sy);
            frame();
            runtime_.pointerUp(sx, sy);
            frame();
        }
    } else if (command == "press") {
        if (point(sx, sy)) {
            runtime_.pointerDown(sx, sy);
            frame();
        }
    } else if (command == "drag") {
        if (point(sx, sy)) {
            runtime_.pointerMove(sx, sy);
            frame();
        }
    } else if (command == "release") {
        if (point(sx, sy)) {
            runtime_.pointerUp(sx, sy);
            frame();
        }
    } else if (command == "click") {
        if (rest.empty()) {
            fail("click takes NAME");
        } else if (TouchArea* area = touchAreaNamed(runtime_.root(), rest)) {
            const SceneObject& o = area->object();
            const Vec3 centre = o.position();
            const Vec3 scale = o.lossyScale();
            const Vec3 at{centre.x + area->offset.x * scale.x, centre.y + area->offset.y * scale.y, 0};
            if (const Camera* camera = runtime_.mainCamera()) {
                const Vec3 p = camera->worldToScreen(at);
                runtime_.pointerDown(p.x, p.y);
                frame();
                runtime_.pointerUp(p.x, p.y);
                frame();
            } else {
                out_ << "error: no camera\n";
            }
        } else {
            out_ << "error: no " << rest << '\n';
        }
    } else if (command == "key") {
        if (arity(1, "NAME")) {
            runtime_.keyDown(std::string(w[1]));
            frame();
        }
    } else if (command == "background" || command == "foreground") {
        if (arity(0, "nothing"))
            runtime_.applicationPause(command == "background");
    } else if (command == "quit") {
        if (arity(0, "nothing")) {
            runtime_.applicationQuit();
            quit_ = true;
        }
    } else if (command == "board") {
        if (arity(0, "nothing")) {
            const std::optional<std::string> board = hooks_.board ? hooks_.board() : std::nullopt;
            if (!board)
                out_ << "error: no board\n";
            else
                out_ << *board << (board->ends_with('\n') ? "" : "\n");
        }
    } else if (command == "state") {
        if (arity(0, "nothing"))
            out_ << (hooks_.state ? hooks_.state() : std::string("-")) << '\n';
    } else if (command == "prefs") {
        if (arity(0, "nothing")) {
            const std::string prefs = hooks_.prefs ? hooks_.prefs() : std::string();
            out_ << prefs << (prefs.empty() || prefs.ends_with('\n') ? "" : "\n");
        }
    } else if (command == "screenshot") {
        if (rest.empty())
            fail("screenshot takes FILE");
        else if (!hooks_.screenshot || !hooks_.screenshot(std::string(rest)))
            fail("screenshot: cannot write " + std::string(rest));
    } else {
        fail("unknown command '" + std::string(command) + "'");
    }
    out_.flush();
    return !quit_;
}

int ScriptConsole::run(std::istream& in) {
    std::string line;
    while (!quit_ && std::getline(in, line))
        execute(line);
    if (!quit_) {
        runtime_.applicationQuit();
        quit_ = true;
    }
    out_.flush();
    return exitCode();
}

} // namespace glint
