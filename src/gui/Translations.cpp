/*
 * Loads Qt's qtbase translation for the current string-table language from Qt's translations
 * directory and installs it into the application.
 */
#include "gui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/Strings.h"

namespace corvane {

bool installQtTranslations() {
    QLocale locale;
    switch (currentLanguage()) {
    case Language::English: return true;
    case Language::Korean: locale = QLocale(QLocale::Korean, QLocale::SouthKorea); break;
    case Language::Chinese: locale = QLocale(QLocale::Chinese, QLocale::China); break;
    }
    // Owned by the application, which keeps it for the rest of the run.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // QTranslator looks for "qtbase", then "_", then the locale's name, also trying shorter forms
    // of that name.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On failure nothing is installed, and the translator is deleted so it does not linger as
        // a child of the application.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace corvane
