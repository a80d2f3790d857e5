// Page masks of the options sheet as the wizard opens it.
#pragma once

namespace corvane {

inline constexpr int OPTIONS_ROUTING_PAGE = 1;
inline constexpr int OPTIONS_AUTH_SERVER_PAGE = 2;
inline constexpr int OPTIONS_ALL_PAGES = 7;

}  // namespace corvane
