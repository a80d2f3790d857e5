// This platform's answers for the start-up steps that have no test-specific form.
#pragma once

#include "app/StartupSteps.h"

namespace corvane {

// Xerces-C, started with the locale "en_US".
class XercesXmlLibrary final : public XmlLibrary {
public:
    bool initialize() override;
    void terminate() override;
};

}  // namespace corvane
