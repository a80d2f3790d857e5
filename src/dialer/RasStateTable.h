// Each connection state's text (string id) and its position on the progress bar.
#pragma once

#include <optional>
#include <string>

namespace corvane {

struct RasStateRow {
    int state;
    int textId;
    int progress;
};

// The rows in table order, ended by a row whose three values are -1.
const RasStateRow* rasStateTable();

// The state's text in the current language; nothing without a row or with an empty text.
std::optional<std::string> rasStateText(int state);

// The state's progress position, -1 when it has none or no row.
int rasStateProgress(int state);

}  // namespace corvane
