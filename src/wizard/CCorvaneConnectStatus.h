// The connection progress page: dials the server list, follows the dial, retries and hands
// over to the notices page once connected.
#pragma once

#include "wizard/WizardPage.h"

namespace corvane {

class CCorvaneNetWizardSheet;

class CCorvaneConnectStatus : public WizardPage {
public:
    explicit CCorvaneConnectStatus(CCorvaneNetWizardSheet& sheet);

    bool onSetActive() override;

private:
    CCorvaneNetWizardSheet& sheet_;
};

}  // namespace corvane
