// One notice of the center's reply (or the client's own expiry notice).
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct CenterNote {
    int32_t number = 0;  // the notice's `no`; -1 for the expiry notice
    std::string subject;
    std::string link;
    std::string date;
    bool forced = true;
    uint32_t colour = 0;
    std::string text;
};

}  // namespace corvane
