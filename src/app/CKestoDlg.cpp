/*
 * The main window that hosts the wizard sheet and manages the tray icon and its menu. The
 * constructor puts the sheet in a margin-free layout, builds the menu from kMenuCommands and sends
 * tray clicks to onTrayClick. Each menu action carries its command id as data: updateTrayMenu uses
 * it to enable entries from the dialer's state, and runCommand uses it to dispatch. The methods
 * that show, change, hide or message through the tray check trayIconShown_ under trayLock_. Dialer
 * messages arrive through relay_; a hang-up either quits through quit_ or brings the window back
 * on the login page.
 */
#include "app/CKestoDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "app/CAboutDlg.h"
#include "base/Messages.h"
#include "dialer/RasTypes.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "wizard/CCorvaneMonitorDlg.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/HelpPage.h"
#include "options/COptSheet.h"

namespace corvane {

namespace {

constexpr unsigned IDS_APP_TITLE = 2001;

// The tray menu in its order; 0 is a separator.
constexpr int kMenuCommands[] = {ID_VIEW_NETWORK_STATE, ID_SETTING, ID_EDIT_ROUTING_TABLE, 0,
                                 ID_CUSTOMER_CENTER,    ID_HELP,    ID_ABOUT,              0,
                                 ID_DISCONNECT,         ID_OPEN,    ID_EXIT};

}  // namespace

// relay_ forwards dialer messages to onDialerMessage. quit_ queues QCoreApplication::quit, so the
// loop ends after the current event returns rather than inside the caller.
CKestoDlg::CKestoDlg(WizardServices services, TrayIcon& tray, QWidget* parent)
    : QWidget(parent),
      tray_(tray),
      relay_([this](unsigned message, uintptr_t wParam, intptr_t lParam) { onDialerMessage(message, wParam, lParam); }),
      quit_([] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); }) {
    setWindowTitle(uiText(IDS_APP_TITLE));
    setWindowIcon(QIcon(QStringLiteral(":/icons/varnexcw.svg")));
    sheet_ = new CCorvaneNetWizardSheet(std::move(services), *this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);

    menu_ = new QMenu(this);
    // A zero in kMenuCommands becomes a separator. Each other entry takes its text from
    // uiText(command) and its object name from controlName(command), and keeps the id as data.
    for (int command : kMenuCommands) {
        if (command == 0) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(uiText(static_cast<unsigned>(command)));
        action->setObjectName(controlName(command));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    // Enabled states are refreshed just before the menu appears, so they follow the dialer at that
    // moment.
    connect(menu_, &QMenu::aboutToShow, this, [this] { updateTrayMenu(); });
    tray_.setClickHandler([this](TrayIcon::Click click) { onTrayClick(click); });

    // Sized to the sheet and centred on the desktop.
    adjustSize();
    // Moves the window's centre onto the centre of the primary screen's available area; with no
    // screen it stays where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CKestoDlg::~CKestoDlg() {
    // The click handler is cleared first, so the tray can no longer call into a window that is
    // being destroyed.
    tray_.setClickHandler({});
    removeTrayIcon();
    // The monitor reads the sheet's dialer; it goes first.
    delete monitor_;
    monitor_ = nullptr;
    // The sheet (with the dialer) goes before the relay its hang-up reports to.
    delete sheet_;
    sheet_ = nullptr;
}

bool CKestoDlg::configurationLoaded() const { return sheet_->configurationLoaded(); }

void CKestoDlg::start() {
    // With silent autorun the window goes straight to the tray and the auto-login starts unseen;
    // otherwise only the window is shown.
    if (sheet_->configuration().GetAutorunSilent()) {
        addTrayIcon();
        sheet_->startAutoLogin();
    } else {
        show();
    }
}

DialerSituation CKestoDlg::dialerSituation() {
    RasConnector& dialer = sheet_->dialer();
    // Connected means a nonzero connection handle; both dialer fields are read as atomics,
    // together with the route setting.
    return {dialer._rasConn.load() != 0, dialer.lastState.load(), sheet_->configuration().GetRouteUse()};
}

void CKestoDlg::addTrayIcon() {
    {
        std::lock_guard lock(trayLock_);
        // A second call returns here without touching the tray or the window. If no tray is
        // available the flag stays false, and hideMainWindow then only minimises.
        if (trayIconShown_) return;
        if (tray_.isAvailable()) {
            const TrayIconState state = trayIconFor(dialerSituation());
            tray_.show(state.icon, uiText(state.tipTextId));
            trayIconShown_ = true;
        }
    }
    hideMainWindow();
}

void CKestoDlg::setTrayIcon(int icon, unsigned tipTextId) {
    std::lock_guard lock(trayLock_);
    if (trayIconShown_) tray_.change(icon, uiText(tipTextId));
}

void CKestoDlg::removeTrayIcon() {
    std::lock_guard lock(trayLock_);
    if (!trayIconShown_) return;
    tray_.hide();
    trayIconShown_ = false;
}

void CKestoDlg::showMainWindow() {
    removeTrayIcon();
    showNormal();
    raise();
    activateWindow();
}

void CKestoDlg::hideMainWindow() {
    // Without a tray the window only minimises, so the program stays within reach.
    if (trayIconShown_ || tray_.isAvailable())
        hide();
    else
        showMinimized();
}

void CKestoDlg::postQuit() { quit_(); }

void CKestoDlg::placeAfterWebPage() {
    // The screen's available area already leaves out the desktop's panels.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // Puts the frame flush against the bottom-right corner. Example: an area of 1920x1040 at
        // the origin has right 1919 and bottom 1039, so a 400x300 frame moves to (1520, 740).
        move(area.right() - frame.width() + 1, area.bottom() - frame.height() + 1);
    }
    // The window is shown only when it is not living in the tray.
    if (!trayIconShown_) showMainWindow();
}

void CKestoDlg::notifyFromTray(unsigned textId) {
    std::lock_guard lock(trayLock_);
    // The message is dropped when the icon is hidden or the tray cannot show messages.
    if (trayIconShown_ && tray_.supportsMessages()) tray_.showMessage(uiText(IDS_APP_TITLE), uiText(textId));
}

void CKestoDlg::closeEvent(QCloseEvent* event) {
    // Closing sends the wizard to the tray; the program ends only through Exit.
    event->ignore();
    addTrayIcon();
}

void CKestoDlg::contextMenuEvent(QContextMenuEvent* event) {
    updateTrayMenu();
    menu_->popup(event->globalPos());
}

void CKestoDlg::onTrayClick(TrayIcon::Click click) {
    if (click == TrayIcon::Click::Double) {
        showMainWindow();
        return;
    }
    updateTrayMenu();
    menu_->popup(QCursor::pos());
}

QMenu& CKestoDlg::trayMenu() { return *menu_; }

void CKestoDlg::updateTrayMenu() {
    const DialerSituation situation = dialerSituation();
    for (QAction* action : menu_->actions())
        if (!action->isSeparator()) action->setEnabled(isTrayCommandEnabled(action->data().toInt(), situation));
}

void CKestoDlg::runCommand(int command) {
    switch (command) {
    case ID_VIEW_NETWORK_STATE:
        openMonitor();
        break;
    case ID_SETTING: openOptions(COptSheet::kAllPages); break;
    case ID_EDIT_ROUTING_TABLE: openOptions(COptSheet::kRoutingPage); break;
    case ID_CUSTOMER_CENTER:
        sheet_->openWebPage(QStringLiteral("http://") + QString::fromStdString(sheet_->configuration().GetCenterHost()) +
                            QStringLiteral("/"));
        break;
    case ID_HELP: openHelpPage(sheet_->services().openUrl); break;
    case ID_ABOUT: showAbout(); break;
    case ID_DISCONNECT:
        // Disconnect asks without exit and then drops the icon; Exit drops the icon first and
        // passes true.
        sheet_->requestDisconnect(false);
        removeTrayIcon();
        break;
    case ID_EXIT:
        removeTrayIcon();
        sheet_->requestDisconnect(true);
        break;
    case ID_OPEN: showMainWindow(); break;
    default: break;
    }
}

void CKestoDlg::openOptions(int pageMask) {
    const OptionsResult result = sheet_->runOptions(pageMask, this);
    // Nothing is saved unless the options are accepted, and routes are reapplied only when the
    // routing changed.
    if (!result.accepted) return;
    sheet_->configuration().Save();
    if (result.routesChanged) sheet_->applyRoutes();
}

void CKestoDlg::openMonitor() {
    // The monitor is made once, on first use, and reused; the destructor deletes it before the
    // sheet.
    if (!monitor_) monitor_ = new CCorvaneMonitorDlg(*sheet_, this);
    monitor_->takeConnectionFromWizard();
    monitor_->show();
    monitor_->raise();
    monitor_->activateWindow();
}

void CKestoDlg::showAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CKestoDlg::onDialerMessage(unsigned message, uintptr_t wParam, intptr_t) {
    // Only a hang-up reported by the dialer matters here; every other message is ignored.
    if (message != RasConnectorMessage || wParam != STATE_HUNG_UP) return;
    // When exitAfterHangUp is set, a hang-up ends the program; otherwise the window comes back
    // from the tray on the login page.
    if (exitAfterHangUp) {
        postQuit();
        return;
    }
    removeTrayIcon();
    showMainWindow();
    sheet_->setActivePage(PAGE_LOGIN);
}

}  // namespace corvane
