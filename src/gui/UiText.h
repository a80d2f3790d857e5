// String-table texts as QStrings, for windows.
#pragma once

#include <QString>

#include <initializer_list>

#include "base/MessageFormat.h"

namespace corvane {

// The text of `id` in the user's language ("\n" in the table is a line break).
QString uiText(unsigned id);

// The text of `id` with its inserts (%1!s!, %1!d!, %1) filled.
QString uiFormat(unsigned id, std::initializer_list<FormatArg> inserts);

// A label text without its accelerator marker ("&Username:" → "Username:",
// "Save user name and password(&1)" → "Save user name and password"), for accessible names.
QString withoutMnemonic(QString text);

}  // namespace corvane
