// The error codes the center's reply can name in its `error` element.
#pragma once

#include <string_view>

namespace corvane {

enum CenterErrorCode : int {
    NoSuchUser = 0,
    AlreadyConnected = 1,
    InvalidPassword = 2,
    Expired = 3,
    Stopped = 4,
    Disabled = 5,
    Unknown = 6,
    UseNewVersion = 7,
};

// The code for a `code` attribute value; exact and case-sensitive, Unknown otherwise.
CenterErrorCode CenterErrorCodeFromName(std::string_view name);

}  // namespace corvane
