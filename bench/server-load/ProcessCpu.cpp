#include "ProcessCpu.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace glint::bench {

namespace {
// The fields of /proc/PID/stat after the command's name, which may hold spaces and parentheses: the state
// is the first of them (field 3), the parent the second, the user and system ticks the 12th and 13th.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos)
        return {};
    std::istringstream rest(line.substr(name + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}
} // namespace

double ProcessCpu::seconds(pid_t pid) {
    const std::vector<std::string> fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> ProcessCpu::children(pid_t pid) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const pid_t child = std::atoi(entry.path().filename().c_str());
        if (child <= 0)
            continue;
        const std::vector<std::string> fields = statFields(child);
        if (fields.size() > 1 && std::atoi(fields[1].c_str()) == pid)
            found.push_back(child);
    }
    return found;
}

} // namespace glint::bench
