#include "base/SystemError.h"

#include <cstring>

namespace corvane {

std::string systemErrorText(int errnum) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in `buffer`.
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    return text ? text : std::string();
}

}  // namespace corvane
