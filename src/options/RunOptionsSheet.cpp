/*
 * Runs the sheet modally and reads its routing result after exec returns, while the sheet still
 * exists.
 */
#include "options/RunOptionsSheet.h"

#include "options/COptSheet.h"

namespace corvane {

OptionsResult RunOptionsSheet(ConfigDocument& config, Prompt& prompt, int pageMask, QWidget* owner) {
    COptSheet sheet(config, prompt, pageMask, owner);
    const bool accepted = sheet.exec() == QDialog::Accepted;
    return {accepted, sheet.routesChanged()};
}

}  // namespace corvane
