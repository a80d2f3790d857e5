#include "app/PlatformSteps.h"

#include <dirent.h>

#include <fstream>
#include <memory>

#include "config/XmlPlatform.h"

namespace corvane {

namespace {
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
}  // namespace

bool XercesXmlLibrary::initialize() { return !InitializeXmlPlatform("en_US").has_value(); }

void XercesXmlLibrary::terminate() { TerminateXmlPlatform(); }

L2tpServiceDevices::L2tpServiceDevices()
    : folders_{"/usr/lib/NetworkManager/VPN", "/etc/NetworkManager/VPN"} {}

int L2tpServiceDevices::deviceCount() {
    int count = 0;
    for (const std::string& folder : folders_) {
        std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
        if (!dir) continue;
        while (dirent* entry = readdir(dir.get())) {
            std::string name = entry->d_name;
            if (name.size() < 5 || name.compare(name.size() - 5, 5, ".name") != 0) continue;
            // The service file names the D-Bus service of the plugin.
            std::ifstream in(folder + "/" + name);
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("service=", 0) == 0 && line.find("l2tp") != std::string::npos) {
                    ++count;
                    break;
                }
        }
    }
    return count;
}

}  // namespace corvane
