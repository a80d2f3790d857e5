/*
 * Finds the installed help page for the current language, falling back to the English one, and
 * opens it either through a given callback or through the desktop's default handler.
 */
#include "wizard/HelpPage.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

#include "base/Strings.h"
#include "config/Paths.h"

namespace corvane {

namespace {

const char* languageFolder(Language language) {
    switch (language) {
    case Language::Korean: return "ko";
    case Language::Chinese: return "zh";
    case Language::English: break;
    }
    return "en";
}

}  // namespace

QString helpPagePath() {
    // The language's folder is tried first, then en. The first index.html found wins, and if none
    // is found the path is empty.
    for (const char* folder : {languageFolder(currentLanguage()), "en"}) {
        const QString path =
            QString::fromStdString(ModuleFilePath(std::string("help/") + folder + "/index.html"));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

bool openHelpPage(const std::function<bool(const QString& url)>& openUrl) {
    const QString path = helpPagePath();
    if (path.isEmpty()) {
        std::fprintf(stderr, "varnexcw: the help page is not installed beside the program\n");
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    return openUrl ? openUrl(url.toString()) : QDesktopServices::openUrl(url);
}

}  // namespace corvane
