#include "config/Paths.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace corvane {

std::string ModulePath() {
    std::unique_ptr<char, decltype(&std::free)> path(realpath("/proc/self/exe", nullptr), &std::free);
    return path ? std::string(path.get()) : std::string();
}

std::string ModuleFilePath(std::string_view name) {
    std::string path = ModulePath();
    if (path.empty()) return std::string(name);
    path.erase(path.rfind('/') + 1);
    path += name;
    return path;
}

}  // namespace corvane
