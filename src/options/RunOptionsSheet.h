// Opens the settings sheet modally over `owner` and says how it was closed.
#pragma once

#include "options/OptionsResult.h"

class QWidget;

namespace corvane {

class ConfigDocument;
class Prompt;

// `pageMask`: COptSheet::kAllPages (7), kRoutingPage (1), kAuthServerPage (2), or any sum.
OptionsResult RunOptionsSheet(ConfigDocument& config, Prompt& prompt, int pageMask, QWidget* owner);

}  // namespace corvane
