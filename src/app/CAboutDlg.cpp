/*
 * Builds the about dialog: the program icon, its name in bold, a wrapped descriptive line, the
 * version text and an OK button that accepts the dialog. versionText joins three labelled values,
 * each ending in a newline, and the constructor trims the last newline before showing it. The
 * icon, the version label and the OK button get control names through nameControl, and the version
 * label can be selected with the mouse.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/UiText.h"
#include "system/VersionInfo.h"

namespace corvane {

namespace {
constexpr unsigned IDS_ABOUT_CAPTION = 1000000;
constexpr unsigned IDS_ABOUT_NAME = 1000001;
constexpr unsigned IDS_ABOUT_LINE = 1000002;
constexpr unsigned IDS_ABOUT_VERSION = 1000003;
constexpr unsigned IDS_ABOUT_COMPANY = 1000004;
constexpr unsigned IDS_ABOUT_FIXED_VERSION = 1000005;
constexpr int IDC_ABOUT_ICON = 128;
}  // namespace

// Three lines of label plus value: the product version, the company name, then the product version
// text, each closed by '\n', so the result always ends in a newline.
QString CAboutDlg::versionText() {
    return uiText(IDS_ABOUT_VERSION) + QString::fromStdString(ProgramProductVersion()) + '\n' +
           uiText(IDS_ABOUT_COMPANY) + QString::fromStdString(ProgramCompanyName()) + '\n' +
           uiText(IDS_ABOUT_FIXED_VERSION) + QString::fromStdString(ProgramProductVersionText()) + '\n';
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(uiText(IDS_ABOUT_CAPTION));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/varnexcw.svg")).pixmap(48, 48));
    // IDC_ABOUT_ICON is local to this file, while IDC_ABOUT_TEXT comes from the header, where
    // other code can name the version label.
    nameControl(icon, IDC_ABOUT_ICON);
    auto* name = new QLabel(uiText(IDS_ABOUT_NAME), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* line = new QLabel(uiText(IDS_ABOUT_LINE), this);
    line->setWordWrap(true);
    auto* version = new QLabel(versionText().trimmed(), this);
    version->setAlignment(Qt::AlignCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    nameControl(version, IDC_ABOUT_TEXT);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // The OK button takes id 1 and keeps its own text as its name.
    nameControl(ok, 1, ok->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->addWidget(name);
    lines->addWidget(line);
    // Stretch 1 gives any extra width to the text column, so the icon keeps its 48-pixel size at
    // the top left.
    top->addLayout(lines, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(version);
    layout->addWidget(buttons);
}

}  // namespace corvane
