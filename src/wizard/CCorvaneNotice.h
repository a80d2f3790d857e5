// The notices page: what the center said at log-in, shown once the connection is up.
#pragma once

#include "wizard/WizardPage.h"

namespace corvane {

class CCorvaneNetWizardSheet;

class CCorvaneNotice : public WizardPage {
public:
    explicit CCorvaneNotice(CCorvaneNetWizardSheet& sheet);

private:
    CCorvaneNetWizardSheet& sheet_;
};

}  // namespace corvane
