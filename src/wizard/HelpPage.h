// The program's short help page, installed beside the program in the three languages.
#pragma once

#include <QString>

#include <functional>

namespace corvane {

// The help page's file for the current language ("help/<lang>/index.html" beside the
// program), falling back to English; empty when none is installed.
QString helpPagePath();

// Opens the help page in the desktop's browser (through `openUrl` when given). False when
// there is no help page or the desktop could not open it.
bool openHelpPage(const std::function<bool(const QString& url)>& openUrl);

}  // namespace corvane
