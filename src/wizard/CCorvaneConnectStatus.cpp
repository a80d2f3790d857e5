#include "wizard/CCorvaneConnectStatus.h"

#include "wizard/CCorvaneNetWizardSheet.h"

namespace corvane {

CCorvaneConnectStatus::CCorvaneConnectStatus(CCorvaneNetWizardSheet& sheet) : sheet_(sheet) {}

bool CCorvaneConnectStatus::onSetActive() {
    sheet_.setWizardButtons(PSWIZB_NEXT);
    return true;
}

}  // namespace corvane
