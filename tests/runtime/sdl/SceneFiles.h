#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace glint::test {

// A private assets folder with a few plain SVG pictures, so that these tests do not depend on the game's
// art: squares of one colour, a 2 x 2 sheet (red, green / blue, yellow in reading order) and a bar that is
// red on its left half and blue on its right.
class SceneFiles {
public:
    explicit SceneFiles(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() /
               ("glint-sdl-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        square("white.svg", "#ffffff");
        square("red.svg", "#ff0000");
        square("blue.svg", "#0000ff");
        write("sheet.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                           "<rect x='0' y='0' width='100' height='100' fill='#ff0000'/>"
                           "<rect x='100' y='0' width='100' height='100' fill='#00ff00'/>"
                           "<rect x='0' y='100' width='100' height='100' fill='#0000ff'/>"
                           "<rect x='100' y='100' width='100' height='100' fill='#ffff00'/></svg>");
        write("bar.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='20'>"
                         "<rect x='0' y='0' width='100' height='20' fill='#ff0000'/>"
                         "<rect x='100' y='0' width='100' height='20' fill='#0000ff'/></svg>");
    }
    SceneFiles(const SceneFiles&) = delete;
    SceneFiles& operator=(const SceneFiles&) = delete;
    ~SceneFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir() const { return dir_.string(); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    void square(const std::string& name, const std::string& colour) {
        write(name, "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect x='0' y='0' "
                    "width='100' height='100' fill='" +
                        colour + "'/></svg>");
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    std::filesystem::path dir_;
};

} // namespace glint::test
