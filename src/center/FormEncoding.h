// Bodies of the center's form posts (application/x-www-form-urlencoded).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// Percent-encodes every byte except the unreserved letters, digits and "-._~". A space
// becomes %20, which every form decoder reads as a space, so values such as passwords with
// "&", "=", "+" or "%" reach the center exactly as typed.
std::string FormEncode(std::string_view value);

// "name1=value1&name2=value2…" with every value encoded; the names are fixed ASCII words.
std::string FormBody(const std::vector<std::pair<std::string_view, std::string_view>>& fields);

}  // namespace corvane
