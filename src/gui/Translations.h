// Qt's own texts (standard buttons, dialogs) in the language of the string tables.
#pragma once

namespace corvane {

// Installs Qt's base translation for the current language into the application; English
// needs none. Returns false when the translation files are missing.
bool installQtTranslations();

}  // namespace corvane
