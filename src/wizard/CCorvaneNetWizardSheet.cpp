/*
 * Owns the three wizard pages and the objects they share, and carries the steps that link them:
 * authentication, turning the center's server names into a resolved server list, dialing each
 * entry's addresses in turn, hanging up, routes and center requests. Server names are resolved on
 * a worker thread that fills resolved_ and posts a message through relay_; finishServerList joins
 * that thread on the window thread, keeps entries that have addresses, resets both indexes and
 * activates the progress page. serverIndex_ and addressIndex_ are the shared dial position:
 * advanceServer moves to the next entry, and dialCurrentServer with advance moves to that entry's
 * next address. requestDisconnect records in exitAfterHangUp whether the program ends once the
 * hang-up finishes.
 */
#include "wizard/CCorvaneNetWizardSheet.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>

#include <cstdio>

#include "base/Messages.h"
#include "base/Prompt.h"
#include "base/Strings.h"
#include "center/CenterDate.h"
#include "routing/ApplyRoutes.h"
#include "routing/RouteItem.h"
#include "wizard/CCorvaneConnectStatus.h"
#include "wizard/CCorvaneNotice.h"
#include "wizard/CCorvaneStartConnection.h"
#include "wizard/HelpPage.h"
#include "wizard/MainWindowLink.h"
#include "gui/UiText.h"
#include "options/RunOptionsSheet.h"

namespace corvane {

bool exitAfterHangUp = false;

namespace {

// Posted by the name-lookup thread of buildServerList when every name is resolved.
constexpr unsigned MSG_SERVER_LIST_RESOLVED = 0x1410;


}  // namespace

// The initializers use services_ after it is moved in; this only works because services_ is
// declared first in the class, so its place must not change.
CCorvaneNetWizardSheet::CCorvaneNetWizardSheet(WizardServices services, MainWindowLink& mainWindow, QWidget* parent)
    : WizardSheet(parent),
      services_(std::move(services)),
      mainWindow_(mainWindow),
      config_(services_.prompt),
      authenticator_(&services_.prompt),
      dialer_(services_.remoteAccess),
      echo_(services_.prompt, services_.echoTiming),
      relay_([this](unsigned message, uintptr_t wParam, intptr_t lParam) { onMessage(message, wParam, lParam); }) {
    authenticator_.SetHttpOptions(services_.httpOptions);
    loginPage_ = new CCorvaneStartConnection(*this);
    progressPage_ = new CCorvaneConnectStatus(*this);
    noticesPage_ = new CCorvaneNotice(*this);
    addPage(loginPage_);
    addPage(progressPage_);
    addPage(noticesPage_);

    configLoaded_ = config_.Load();
    // With no configuration the sheet sets no buttons and no active page; the caller checks
    // configurationLoaded().
    if (!configLoaded_) return;

    // Back, Next and a disabled Finish; the login page then hides Back and Finish.
    setWizardButtons(PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_DISABLEDFINISH);
    backButton()->hide();
    setActivePage(PAGE_LOGIN);
}

// Pages are deleted explicitly so they go before the members they reference. The resolver must be
// joined here: destroying a joinable std::thread calls std::terminate, and the thread also writes
// into resolved_.
CCorvaneNetWizardSheet::~CCorvaneNetWizardSheet() {
    // The pages use the objects below; they go first.
    delete noticesPage_;
    delete progressPage_;
    delete loginPage_;
    if (resolver_.joinable()) resolver_.join();
    if (echo_.IsRunning()) echo_.Stop();
    serverList_.clear();
    // The dialer's destructor hangs up a connection that still exists.
}

void CCorvaneNetWizardSheet::startAuthentication(const std::string& userName, const std::string& password,
                                                 MessageTarget* notify) {
    // A failed start still posts MSG_AUTH_RESULT, so the caller always waits on a single reply
    // path.
    if (!authenticator_.Start(userName, password, config_.GetCenterHost(), config_.GetAuthProc(), notify))
        notify->post(MSG_AUTH_RESULT, 0, AUTH_NOT_STARTED);
}

void CCorvaneNetWizardSheet::startAutoLogin() {
    std::vector<std::string> users;
    int lastUsed = 0;
    config_.ListSavedUsers(users, lastUsed);
    // lastUsed is checked against the list's bounds; with no usable index, or no credential found
    // below, the window is shown for a manual login.
    if (users.empty() || lastUsed < 0 || static_cast<size_t>(lastUsed) >= users.size()) {
        mainWindow_.showMainWindow();
        return;
    }
    std::unique_ptr<Credential> credential = config_.FindCredential(users[static_cast<size_t>(lastUsed)]);
    if (!credential) {
        mainWindow_.showMainWindow();
        return;
    }
    mainWindow_.hideMainWindow();
    mainWindow_.addTrayIcon();
    startAuthentication(credential->userName, credential->password, activePage()->target());
}

void CCorvaneNetWizardSheet::storeLogin(const std::string& userName, const std::string& password, int64_t expiry) {
    loginUserName_ = userName;
    loginPassword_ = password;
    // The login is always kept in memory for dialing; it is written to the configuration, marked
    // last, only when saving credentials is switched on.
    if (!config_.GetCredentialSave()) return;
    Credential credential;
    credential.userName = userName;
    credential.password = password;
    credential.expires = expiry;
    credential.last = true;
    config_.SaveCredential(credential);
    config_.Save();
}

void CCorvaneNetWizardSheet::buildServerList() {
    std::vector<std::string> names;
    authenticator_.GetServerNames(names, true);
    // A reply with anything other than exactly one name gets a warning, but the list is still
    // built from whatever names there are.
    if (names.size() != 1)
        services_.prompt.ask(loadString(IDS_SERVER_INFO_WRONG), loadString(IDS_SERVER_INFO_ERROR),
                             PromptButtons::Ok, PromptIcon::Warning);
    // A second call while lookups run keeps the first list and drops the new names.
    if (resolver_.joinable()) return;  // a list is already being resolved

    // Name lookups can take seconds; they run on their own thread, in order, and the list
    // is made from their answers on the window thread.
    resolved_.clear();
    // The names are moved and the lookup function copied into the thread; resolved_ is written
    // only by this thread until finishServerList has joined it.
    resolver_ = std::thread([this, names = std::move(names), lookup = services_.hostLookup] {
        for (const std::string& name : names) resolved_.emplace_back(name, lookup);
        relay_.post(MSG_SERVER_LIST_RESOLVED, 0, 0);
    });
}

void CCorvaneNetWizardSheet::onMessage(unsigned message, uintptr_t, intptr_t) {
    if (message == MSG_SERVER_LIST_RESOLVED) finishServerList();
}

void CCorvaneNetWizardSheet::finishServerList() {
    // Joining first guarantees the worker has stopped writing resolved_ before it is read here.
    resolver_.join();
    serverList_.clear();
    // Entries whose names resolved to no address are dropped: from a, b and c where only b fails,
    // the list is a, c. The progress page is activated even when the list ends up empty.
    for (ServerEntry& entry : resolved_)
        if (!entry.addresses().empty()) serverList_.push_back(std::move(entry));
    resolved_.clear();
    serverIndex_ = 0;
    addressIndex_ = 0;
    setActivePage(PAGE_PROGRESS);
}

// at() throws std::out_of_range past the end, so callers check hasCurrentServer() first.
ServerEntry& CCorvaneNetWizardSheet::currentServer() { return serverList_.at(serverIndex_); }

bool CCorvaneNetWizardSheet::advanceServer() {
    // With three entries, index 2 becomes 3 and this returns false.
    ++serverIndex_;
    addressIndex_ = 0;
    return hasCurrentServer();
}

void CCorvaneNetWizardSheet::dialCurrentServer(MessageTarget* notify, bool advance) {
    const ServerEntry& entry = currentServer();
    const auto count = static_cast<uint32_t>(entry.addresses().size());
    // An entry without addresses has no next one; the placeholder number then fails the dial.
    if (advance && count > 0) addressIndex_ = (addressIndex_ + 1) % count;
    const std::string number =
        addressIndex_ < count ? DottedAddress(entry.addresses()[addressIndex_]) : std::string("255.255.255.255");
    dialer_.connect(notify, loginUserName_, loginPassword_, number, config_.GetRouteUse());
}

void CCorvaneNetWizardSheet::requestDisconnect(bool exit) {
    // A hang-up is started only for a handle that is not already disconnected; the echo is stopped
    // first, and the main window is made the target that receives the hang-up's end.
    if (dialer_._rasConn.load() != 0 && dialer_.lastState.load() != RasState::Disconnected) {
        exitAfterHangUp = exit;
        if (echo_.IsRunning()) echo_.Stop();
        dialer_.targetWindow = mainWindow_.hangUpTarget();
        dialer_.disconnect();
    } else if (exit) {
        mainWindow_.postQuit();
    }
}

void CCorvaneNetWizardSheet::openWebPage(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        // Only web pages are opened: a link of the center's reply must not start a program
        // or open a local file.
        std::fprintf(stderr, "varnexcw: not opening \"%s\": only http and https addresses are opened\n",
                     url.toUtf8().constData());
        return;
    }
    // An openUrl from the services replaces the desktop call when one is set.
    const bool opened = services_.openUrl ? services_.openUrl(address.toString())
                                          : QDesktopServices::openUrl(address);
    if (!opened) std::fprintf(stderr, "varnexcw: the desktop could not open %s\n", address.toEncoded().constData());
    // The window is placed after any accepted address, even when the browser could not open it.
    mainWindow_.placeAfterWebPage();
}

void CCorvaneNetWizardSheet::applyRoutes(const RouteItem* item) {
    // owned keeps the read items alive while items holds raw pointers to them, until
    // applyRoutesIfConnected returns. Indexes that read nothing are skipped.
    std::vector<std::unique_ptr<RouteItem>> owned;
    std::vector<const RouteItem*> items;
    if (item) {
        items.push_back(item);
    } else {
        const int count = config_.GetRouteItemCount();
        for (int i = 0; i < count; ++i)
            if (auto read = config_.GetRouteItem(i)) {
                items.push_back(read.get());
                owned.push_back(std::move(read));
            }
    }
    applyRoutesIfConnected(services_.routeTable, services_.prompt,
                           [this] {
                               uint32_t client = 0, server = 0;
                               dialer_.getProjectionInfo(client, server);
                               return client;
                           },
                           items);
}

void CCorvaneNetWizardSheet::fillCenterCall(CenterCall& call, const std::string& scriptPath, MessageTarget* notify) {
    call.centerHost = config_.GetCenterHost();
    call.scriptPath = scriptPath;
    call.userName = authenticator_.GetUserName();
    call.password = authenticator_.GetPassword();
    call.sessionCookie = authenticator_.GetSessionCookie();
    call.notify = notify;
    call.httpOptions = services_.httpOptions;
}

OptionsResult CCorvaneNetWizardSheet::runOptions(int pageMask, QWidget* owner) {
    // A null owner means the options sheet is modal over the wizard itself.
    if (!owner) owner = this;
    if (services_.runOptions) return services_.runOptions(pageMask, owner);
    return RunOptionsSheet(config_, services_.prompt, pageMask, owner);
}

void CCorvaneNetWizardSheet::keyPressEvent(QKeyEvent* event) {
    // Every key other than Escape gets the sheet's normal handling.
    if (event->key() != Qt::Key_Escape) {
        WizardSheet::keyPressEvent(event);
        return;
    }
    // On the notices page of a live connection Escape sends the wizard to the tray;
    // elsewhere it is the sheet's Cancel, as in any wizard.
    const bool connected = dialer_._rasConn.load() != 0 && dialer_.lastState.load() == RasState::Connected;
    if (activeIndex() == PAGE_NOTICES && connected) {
        mainWindow_.addTrayIcon();
        mainWindow_.hideMainWindow();
    } else {
        pressCancel();
    }
}

void CCorvaneNetWizardSheet::onHelp() { openHelpPage(services_.openUrl); }

}  // namespace corvane
