#include "wizard/CCorvaneNotice.h"

#include "wizard/CCorvaneNetWizardSheet.h"

namespace corvane {

CCorvaneNotice::CCorvaneNotice(CCorvaneNetWizardSheet& sheet) : sheet_(sheet) { (void)sheet_; }

}  // namespace corvane
