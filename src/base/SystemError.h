// The system's text for an errno value.
#pragma once

#include <string>

namespace corvane {

std::string systemErrorText(int errnum);

}  // namespace corvane
