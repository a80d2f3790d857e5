/*
 * Maps the name text of a center error to its CenterErrorCode by a linear scan of seven names; any
 * other text, the empty one included, gives Unknown.
 */
#include "center/CenterErrorCode.h"

namespace corvane {

CenterErrorCode CenterErrorCodeFromName(std::string_view name) {
    struct Entry {
        std::string_view name;
        CenterErrorCode code;
    };
    static constexpr Entry kCodes[] = {
        {"NoSuchUser", NoSuchUser}, {"AlreadyConnected", AlreadyConnected},
        {"InvalidPassword", InvalidPassword}, {"Expired", Expired},
        {"Stopped", Stopped}, {"Disabled", Disabled}, {"UseNewVersion", UseNewVersion},
    };
    for (const Entry& entry : kCodes)
        if (entry.name == name) return entry.code;
    return Unknown;
}

}  // namespace corvane
