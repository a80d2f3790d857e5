// This platform's answers for the start-up steps that have no test-specific form.
#pragma once

#include <string>
#include <vector>

#include "app/StartupSteps.h"

namespace corvane {

// Xerces-C, started with the locale "en_US".
class XercesXmlLibrary final : public XmlLibrary {
public:
    bool initialize() override;
    void terminate() override;
};

// Counts the installed NetworkManager VPN services for L2TP (their ".name" files). This is the
// answer available without asking NetworkManager itself.
class L2tpServiceDevices final : public RemoteAccessDevices {
public:
    L2tpServiceDevices();
    explicit L2tpServiceDevices(std::vector<std::string> folders) : folders_(std::move(folders)) {}
    int deviceCount() override;

private:
    std::vector<std::string> folders_;
};

}  // namespace corvane
