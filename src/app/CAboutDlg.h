// The about box: the program's icon, name, version and maker.
#pragma once

#include <QDialog>

namespace corvane {

inline constexpr int IDC_ABOUT_TEXT = 1091;

class CAboutDlg final : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The three lines of the version text.
    static QString versionText();
};

}  // namespace corvane
