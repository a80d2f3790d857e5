/*
 * Runs the login page. The constructor builds the name combo, the password field, the save check
 * box and the Settings button and wires their signals, and onInitDialog fills in the saved names.
 * Connect goes through onWizardNext to connectWithFields, which hands the fields to the sheet's
 * authenticator and keeps the page waiting. The answer comes back as a message that onMessage
 * routes to onAuthResult, which splits into onAccepted, onRefused or onAlreadyConnected; the last
 * may start clearer_ and log in again from onClearResult. updateConnectState runs after each
 * change, so Connect is enabled only with both fields filled and neither the authenticator nor
 * clearer_ running.
 */
#include "wizard/CCorvaneStartConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Messages.h"
#include "base/Prompt.h"
#include "base/Strings.h"
#include "center/CenterDate.h"
#include "center/CenterErrorText.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "wizard/Banner.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/MainWindowLink.h"
#include "options/COptSheet.h"

namespace corvane {

namespace {

// Texts.
constexpr unsigned IDS_APP_TITLE = 2001;
constexpr unsigned IDS_AUTH_FAILED = 2002;
constexpr unsigned IDS_CONNECTION_ERROR = 2003;
constexpr unsigned IDS_CONNECT = 2201;
constexpr unsigned IDS_VISIT_PAGES = 2202;
constexpr unsigned IDS_AUTH_SERIOUS_ERROR = 2203;
constexpr unsigned IDS_ALREADY_CONNECTED = 2208;
constexpr unsigned IDS_CLEAR_NOT_CONFIRMED = 2209;
constexpr unsigned IDS_RETRY_CONNECTION = 2210;
constexpr unsigned IDS_CLEAR_FAILED = 2211;
constexpr unsigned IDS_CLEAR_FAILED_TITLE = 2212;
constexpr unsigned IDS_AUTH_SERVER_UNREACHABLE = 2220;
constexpr unsigned IDS_ARRANGE_SESSIONS = 2436;
// Labels of the page's controls.
constexpr unsigned IDS_LABEL_USERNAME = 1041001;
constexpr unsigned IDS_LABEL_PASSWORD = 1041038;
constexpr unsigned IDS_LABEL_SAVE = 1041044;
constexpr unsigned IDS_LABEL_SETTING = 1041081;

// Builds a dialog title from the given text and the application title, joined by a dash.
std::string titled(unsigned id) { return loadString(id) + " - " + loadString(IDS_APP_TITLE); }

}  // namespace

CCorvaneStartConnection::CCorvaneStartConnection(CCorvaneNetWizardSheet& sheet)
    : sheet_(sheet), clearer_(&sheet.prompt()) {
    auto* banner = new Banner(this);
    nameControl(banner, IDC_BANNER);

    userName_ = new QComboBox(this);
    userName_->setEditable(true);
    // Typed names are not added to the list, so its items stay exactly the saved users that
    // fillUserNames loads.
    userName_->setInsertPolicy(QComboBox::NoInsert);
    // The name is matched against the saved ones as typed; inline completion would type
    // ahead of the user.
    userName_->setCompleter(nullptr);
    userName_->lineEdit()->setMaxLength(255);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(255);
    save_ = new QCheckBox(uiText(IDS_LABEL_SAVE), this);
    setting_ = new QPushButton(uiText(IDS_LABEL_SETTING), this);
    // Kept from becoming the default button, so pressing Enter on the page does not open the
    // options.
    setting_->setAutoDefault(false);

    auto* userLabel = new QLabel(uiText(IDS_LABEL_USERNAME), this);
    auto* passwordLabel = new QLabel(uiText(IDS_LABEL_PASSWORD), this);
    userLabel->setBuddy(userName_);
    passwordLabel->setBuddy(password_);
    // Each control is registered under its id with the text of its label passed alongside.
    nameControl(userName_, IDC_USERNAME, userLabel->text());
    nameControl(password_, IDC_PASSWORD, passwordLabel->text());
    nameControl(save_, IDC_SAVE_CREDENTIALS, save_->text());
    nameControl(setting_, IDC_SETTING, setting_->text());

    auto* form = new QFormLayout;
    form->addRow(userLabel, userName_);
    form->addRow(passwordLabel, password_);
    form->addRow(QString(), save_);
    auto* settingRow = new QHBoxLayout;
    settingRow->addStretch(1);
    settingRow->addWidget(setting_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addLayout(settingRow);
    layout->addStretch(1);
    setTabOrder(userName_, password_);
    setTabOrder(password_, save_);
    setTabOrder(save_, setting_);

    // Every edit of the name looks up a saved credential, so typing a saved name fills in its
    // password.
    connect(userName_, &QComboBox::editTextChanged, this, [this](const QString& text) { onUserNameChanged(text); });
    // A negative index is ignored.
    connect(userName_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) onUserNameChanged(userName_->itemText(index));
    });
    connect(password_, &QLineEdit::textChanged, this, [this] { updateConnectState(); });
    connect(setting_, &QPushButton::clicked, this, [this] { onSetting(); });
    // The check box is the saved-credentials setting itself.
    connect(save_, &QCheckBox::toggled, this, [this](bool on) {
        ConfigDocument& config = sheet_.configuration();
        // Returning when nothing changed avoids writing the configuration again; fillUserNames
        // also blocks this signal while it loads the setting.
        if (config.GetCredentialSave() == on) return;
        config.SetCredentialSave(on);
        config.Save();
    });
    // The filter sits on the combo's line edit, which receives the keys, rather than on the combo
    // itself.
    userName_->lineEdit()->installEventFilter(this);
    password_->installEventFilter(this);
}

void CCorvaneStartConnection::onInitDialog() {
    // Finish is disabled and hidden; this page moves on only through Next, which is relabelled
    // Connect.
    sheet_.finishButton()->setEnabled(false);
    sheet_.finishButton()->hide();
    initialNextText_ = sheet_.nextButton()->text();
    fillUserNames();
}

void CCorvaneStartConnection::fillUserNames() {
    ConfigDocument& config = sheet_.configuration();
    {
        // Signals are blocked so that loading the check box does not run its toggled handler and
        // save the configuration.
        const QSignalBlocker blockSave(save_);
        save_->setChecked(config.GetCredentialSave());
    }
    std::vector<std::string> users;
    int lastUsed = 0;
    config.ListSavedUsers(users, lastUsed);
    // With the combo's signals blocked, clearing and refilling it does not run onUserNameChanged;
    // the password is set here instead.
    const QSignalBlocker blockUser(userName_);
    userName_->clear();
    for (const std::string& user : users) userName_->addItem(QString::fromStdString(user));
    // With no saved users, the empty name field takes the focus and the password is left as it is.
    if (users.empty()) {
        userName_->setFocus();
        return;
    }
    // lastUsed is used as an index into users. Its saved password, if any, is filled in, and focus
    // goes to the password field so Enter can move on.
    userName_->setCurrentIndex(lastUsed);
    if (auto credential = config.FindCredential(users[static_cast<size_t>(lastUsed)]))
        password_->setText(QString::fromStdString(credential->password));
    password_->setFocus();
}

bool CCorvaneStartConnection::onSetActive() {
    // Next is relabelled Connect on each activation, and whether it is enabled is worked out again
    // from the fields.
    sheet_.nextButton()->setText(uiText(IDS_CONNECT));
    updateConnectState();
    sheet_.backButton()->hide();
    sheet_.cancelButton()->show();
    sheet_.cancelButton()->setEnabled(true);
    return true;
}

bool CCorvaneStartConnection::onKillActive() {
    // Leaving the page stops any session clearing still running.
    clearer_.Stop();
    return true;
}

void CCorvaneStartConnection::updateConnectState() {
    // A name with an empty password, or any running request, gives 0 and disables Next;
    // PSWIZB_NEXT is passed only when all four conditions hold.
    const bool ready = !userName().empty() && !password().empty() && !sheet_.authenticator().IsRunning() &&
                       !clearer_.IsRunning();
    sheet_.setWizardButtons(ready ? PSWIZB_NEXT : 0);
}

std::string CCorvaneStartConnection::userName() const { return userName_->currentText().toStdString(); }
std::string CCorvaneStartConnection::password() const { return password_->text().toStdString(); }

void CCorvaneStartConnection::onUserNameChanged(const QString& name) {
    // An unknown name leaves the typed password alone; a saved one replaces it and moves the focus
    // to the password field.
    if (auto credential = sheet_.configuration().FindCredential(name.toStdString())) {
        password_->setText(QString::fromStdString(credential->password));
        password_->setFocus();
    }
    updateConnectState();
}

bool CCorvaneStartConnection::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter on the two watched fields are handled here; every other event goes to
    // the base filter.
    if (event->type() != QEvent::KeyPress) return WizardPage::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return WizardPage::eventFilter(watched, event);
    // Enter in the name field is always swallowed, so it never presses Connect from here. It moves
    // to the password only when the name has more than one character.
    if (watched == userName_->lineEdit()) {
        if (userName_->currentText().size() > 1) password_->setFocus();
        return true;
    }
    if (watched == password_) {
        // Enter in the password field is swallowed too. With a name present it focuses Next,
        // without one it returns to the name, and with an empty password it does nothing.
        if (!password_->text().isEmpty()) {
            if (!userName_->currentText().isEmpty())
                sheet_.nextButton()->setFocus();
            else
                userName_->setFocus();
        }
        return true;
    }
    return WizardPage::eventFilter(watched, event);
}

void CCorvaneStartConnection::onSetting() {
    // Whether the shown name is the selected list item is noted before the options dialog, since
    // fillUserNames will rebuild the list and reset both fields.
    const int selection = userName_->currentIndex();
    const bool selected = selection >= 0 && userName_->itemText(selection) == userName_->currentText();
    const QString name = userName_->currentText();
    const QString pass = password_->text();
    // A cancelled options dialog changes nothing on the page.
    if (!sheet_.runOptions(COptSheet::kAllPages, this).accepted) return;
    fillUserNames();
    sheet_.nextButton()->setText(uiText(IDS_CONNECT));
    updateConnectState();
    // A typed name is put back along with its typed password. The combo's signals are blocked so
    // that no saved password replaces the typed one.
    if (!selected) {
        const QSignalBlocker block(userName_);
        userName_->setEditText(name);
        password_->setText(pass);
    } else if (const int index = userName_->findText(name); index >= 0) {
        userName_->setCurrentIndex(index);
        onUserNameChanged(name);
    }
    updateConnectState();
}

int CCorvaneStartConnection::onWizardNext() {
    connectWithFields();
    return -1;  // the page waits here for the center's answer
}

void CCorvaneStartConnection::connectWithFields() {
    // Next stays disabled and the wait cursor stays on until a result handler runs.
    sheet_.nextButton()->setEnabled(false);
    waitCursor_.set(true);
    sheet_.startAuthentication(userName(), password(), target());
}

void CCorvaneStartConnection::onCancel() {
    sheet_.mainWindow().hideMainWindow();
    sheet_.requestDisconnect(true);
}

void CCorvaneStartConnection::cancelWizard() { sheet_.pressCancel(); }

void CCorvaneStartConnection::onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    // Any other message is ignored.
    if (message == MSG_AUTH_RESULT)
        onAuthResult(wParam, lParam);
    else if (message == MSG_CLEAR_RESULT)
        onClearResult(wParam, lParam);
}

// A nonzero accepted means the center answered, whatever its verdict; code matters only when it
// did not.
void CCorvaneStartConnection::onAuthResult(uintptr_t accepted, intptr_t code) {
    waitCursor_.set(false);
    CenterAuthenticator& center = sheet_.authenticator();
    Prompt& prompt = sheet_.prompt();
    if (accepted) {
        // The answering host is kept even when the login itself is refused.
        ConfigDocument& config = sheet_.configuration();
        // An empty answering host keeps the configured one; a different one replaces it and is
        // saved at once.
        if (!center.GetAnsweringHost().empty() && center.GetAnsweringHost() != config.GetCenterHost()) {
            config.SetCenterHost(center.GetAnsweringHost());
            config.Save();
        }
        if (center.IsSuccess())
            onAccepted();
        else if (center.GetErrorCode() == CenterErrorCode::AlreadyConnected)
            onAlreadyConnected();
        else
            onRefused();
        return;
    }

    // Only a missing host caused by an internet timeout counts as timed out; this changes both the
    // text shown and what Yes does.
    const bool timedOut = code == AUTH_NO_HOST && center.LastErrorNumber() == ERROR_INTERNET_TIMEOUT;
    const std::string text = timedOut ? loadString(IDS_AUTH_SERVER_UNREACHABLE) + "\n" + center.LastErrorText()
                                      : loadString(IDS_AUTH_SERIOUS_ERROR) + center.LastErrorText();
    const int answer = prompt.ask(text, titled(IDS_CONNECTION_ERROR), PromptButtons::YesNoCancel, PromptIcon::Question);
    // The request is stopped before the answer is acted on, so that a retry can start a new one.
    center.Stop();
    if (answer == IDCANCEL) {
        cancelWizard();
        return;
    }
    // After a timeout, Yes opens the authentication server options and saves them if accepted,
    // without reconnecting. After any other error, Yes reconnects with the same fields. No just
    // returns to the page.
    if (answer == IDYES) {
        if (timedOut) {
            if (sheet_.runOptions(COptSheet::kAuthServerPage, this).accepted) sheet_.configuration().Save();
        } else {
            connectWithFields();
        }
    }
    // Connect is offered again, unless a retry is already on its way: a second request
    // while one runs could not start and would be reported as a failure.
    updateConnectState();
    if (!center.IsRunning()) sheet_.nextButton()->setEnabled(true);
    sheet_.mainWindow().showMainWindow();
}

void CCorvaneStartConnection::onAccepted() {
    CenterAuthenticator& center = sheet_.authenticator();
    // The authenticator is stopped first so that updateConnectState sees it idle.
    center.Stop();
    updateConnectState();
    sheet_.nextButton()->setEnabled(true);
    // An expiry that LocalInstant cannot give is stored as 0.
    const auto expiry = LocalInstant(center.GetExpiry());
    sheet_.storeLogin(center.GetUserName(), center.GetPassword(), expiry ? static_cast<int64_t>(*expiry) : 0);
    sheet_.buildServerList();
}

void CCorvaneStartConnection::onAlreadyConnected() {
    CenterAuthenticator& center = sheet_.authenticator();
    // Yes clears the other sessions and logs in again once clearing ends; No leaves the page
    // ready; Cancel ends the wizard.
    const int answer = sheet_.prompt().ask(loadString(IDS_ALREADY_CONNECTED), loadString(IDS_ARRANGE_SESSIONS),
                                           PromptButtons::YesNoCancel, PromptIcon::Question);
    center.Stop();
    if (answer == IDYES) {
        // Next stays disabled while clearing runs; onClearResult brings the page back.
        sheet_.nextButton()->setEnabled(false);
        startClearing();
        return;
    }
    updateConnectState();
    if (answer == IDCANCEL) {
        sheet_.cancelButton()->setEnabled(true);
        cancelWizard();
        return;
    }
    sheet_.mainWindow().showMainWindow();
}

void CCorvaneStartConnection::startClearing() {
    // The sheet fills the clearer's call with the configured clear procedure and the same target
    // as the login.
    sheet_.fillCenterCall(clearer_.Call(), sheet_.configuration().GetClearProc(), target());
    clearer_.Start("web");
    waitCursor_.set(true);
}

void CCorvaneStartConnection::onRefused() {
    CenterAuthenticator& center = sheet_.authenticator();
    // The center's error text, a blank line, then the hint about the web pages.
    const std::string text = center.GetErrorText() + "\n\n" + loadString(IDS_VISIT_PAGES);
    const int answer = sheet_.prompt().ask(text, titled(IDS_AUTH_FAILED), PromptButtons::YesNo, PromptIcon::Question);
    // On Yes the center's error link is opened; it is read before the authenticator is stopped.
    if (answer == IDYES) sheet_.openWebPage(QString::fromStdString(center.GetErrorLink()));
    center.Stop();
    updateConnectState();
    sheet_.mainWindow().showMainWindow();
}

void CCorvaneStartConnection::onClearResult(uintptr_t cleared, intptr_t code) {
    waitCursor_.set(false);
    // Cleared sessions lead straight to a new login with the same fields.
    if (cleared) {
        clearer_.Stop();
        connectWithFields();
        return;
    }
    // If the clear was not confirmed, the user is asked whether to try the login anyway; No leaves
    // Connect to the user.
    if (code == CALL_NOT_CONFIRMED) {
        const int answer = sheet_.prompt().ask(loadString(IDS_CLEAR_NOT_CONFIRMED), loadString(IDS_RETRY_CONNECTION),
                                               PromptButtons::YesNo, PromptIcon::Question);
        clearer_.Stop();
        if (answer == IDYES) {
            connectWithFields();
        } else {
            updateConnectState();
        }
        return;
    }
    // Any other failure shows the clearer's error text and returns the page to its ready state.
    sheet_.prompt().ask(formatString(IDS_CLEAR_FAILED, {clearer_.LastErrorText()}), loadString(IDS_CLEAR_FAILED_TITLE),
                        PromptButtons::Ok, PromptIcon::Error);
    clearer_.Stop();
    updateConnectState();
    sheet_.nextButton()->setEnabled(true);
    sheet_.mainWindow().showMainWindow();
}


}  // namespace corvane
