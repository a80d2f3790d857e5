// The login page as a person uses it: typing, saved users, the keys, Connect, and every
// answer of the center with the questions it leads to.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "base/Strings.h"
#include "gui/QtPrompt.h"
#include "gui/Translations.h"
#include "options/COptSheet.h"
#include "options/COptUser.h"
#include "support/ModalAnswer.h"
#include "support/WizardFixture.h"

namespace corvane::testing {
namespace {

// Registered during static initialization so the XML library and the Qt application exist before
// any fixture is built.
const auto* const xmlEnvironment = ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// text looks up an id in the current language. titled appends the window title text after a dash,
// which is how the expected captions are built.
std::string text(unsigned id) { return loadString(id); }
std::string titled(unsigned id) { return text(id) + " - " + text(2001); }

class LoginPageTest : public WizardFixture {};

TEST_F(LoginPageTest, ATypedLoginReachesTheProgressPageAndIsSaved) {
    addUser("alice", "wonder");
    open();
    // Connect starts disabled, and the login page hides Back and Finish.
    EXPECT_FALSE(connectButton()->isEnabled());
    EXPECT_EQ(connectButton()->text().toStdString(), text(2201));
    EXPECT_FALSE(sheet().backButton()->isVisible());
    EXPECT_FALSE(sheet().finishButton()->isVisible());

    type("alice", "wonder");
    ASSERT_TRUE(connectButton()->isEnabled());
    clickConnect();
    // Connect turns off at once, before the center answers, so a second click cannot send a second
    // login.
    EXPECT_FALSE(connectButton()->isEnabled()) << "Connect stays off while the center answers";
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));

    EXPECT_EQ(sheet().loginUserName(), "alice");
    EXPECT_EQ(sheet().loginPassword(), "wonder");
    ASSERT_EQ(sheet().serverList().size(), 1u);
    EXPECT_EQ(sheet().serverList()[0].name(), "vpn1.varnex.corvane.net");
    EXPECT_TRUE(prompt.asked().empty());
    // Exactly one request reached the authentication path, carrying the typed user name.
    const auto requests = center.requestsTo(center.authPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("username"), "alice");

    // A later start finds the credential, marked last used.
    ConfigDocument saved(prompt);
    ASSERT_TRUE(saved.Load());
    auto credential = saved.FindCredential("alice");
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->password, "wonder");
    EXPECT_TRUE(credential->last);
}

TEST_F(LoginPageTest, SavedUsersFillThePasswordAtStartAndWhileTyping) {
    // Two saved users, only carol marked as last used; that is the one chosen at start.
    saveCredential("bob", "bob-secret", false);
    saveCredential("carol", "carol-secret", true);
    open();
    // The last used user is chosen, with its password, and the password box has the focus.
    EXPECT_EQ(userBox()->count(), 2);
    EXPECT_EQ(userBox()->currentText(), "carol");
    EXPECT_EQ(passwordBox()->text(), "carol-secret");
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(waitUntil([this] { return passwordBox()->hasFocus(); }, std::chrono::seconds(2)));

    userBox()->setFocus();
    userBox()->lineEdit()->clear();
    passwordBox()->clear();
    // Keys are typed one at a time: the password is filled only on an exact name match, never on a
    // prefix.
    QTest::keyClicks(userBox()->lineEdit(), "bo");
    EXPECT_TRUE(passwordBox()->text().isEmpty()) << "no saved user is called \"bo\"";
    QTest::keyClicks(userBox()->lineEdit(), "b");
    EXPECT_EQ(passwordBox()->text(), "bob-secret") << "filled as soon as the name matches";
    EXPECT_TRUE(passwordBox()->hasFocus());
    EXPECT_TRUE(connectButton()->isEnabled());

    // Choosing a name from the list does the same.
    passwordBox()->clear();
    userBox()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt reserves for a person's choice, so
    // the test emits it as a real pick would.
    emit userBox()->activated(1);
    EXPECT_EQ(passwordBox()->text(), "carol-secret");
}

TEST_F(LoginPageTest, EnterMovesThroughTheFieldsAndNeverConnects) {
    addUser("al", "pw");
    open();
    QApplication::setActiveWindow(window.get());
    struct Case {
        const char* user;
        const char* password;
        bool inPassword;  // Enter pressed in the password box, else in the user name box
        const char* focusAfter;
    };
    const Case cases[] = {
        {"a", "", false, "user"},         // one character: stays
        {"al", "", false, "password"},    // more than one: on to the password
        {"al", "", true, "password"},     // empty password: stays
        {"al", "pw", true, "connect"},    // both filled: on to Connect
        {"", "pw", true, "user"},         // no user name yet: back to it
    };
    // Both fields are set directly for each case, so the cases do not depend on each other; only
    // the focus that Enter moves is checked.
    for (const Case& c : cases) {
        userBox()->lineEdit()->setText(c.user);
        passwordBox()->setText(c.password);
        QWidget* from = c.inPassword ? static_cast<QWidget*>(passwordBox()) : userBox()->lineEdit();
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        const std::string focus = std::string(c.focusAfter);
        // Maps the case's word to the expected widget. In the user case that is the combo box
        // itself, not its line edit.
        QWidget* expected = focus == "user" ? static_cast<QWidget*>(userBox())
                            : focus == "password" ? static_cast<QWidget*>(passwordBox())
                                                  : static_cast<QWidget*>(connectButton());
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.user << "/" << c.password << " in "
                                                         << (c.inPassword ? "password" : "user name");
    }
    EXPECT_TRUE(center.requestsTo(center.authPath).empty()) << "Enter never sends the login";
}

TEST_F(LoginPageTest, ConnectNeedsBothFields) {
    // Connect follows both fields: it is enabled only while the name and the password are both
    // non-empty, rechecked after each edit.
    open();
    type("dave", "");
    EXPECT_FALSE(connectButton()->isEnabled());
    QTest::keyClicks(passwordBox(), "x");
    EXPECT_TRUE(connectButton()->isEnabled());
    QTest::keyClick(passwordBox(), Qt::Key_Backspace);
    EXPECT_FALSE(connectButton()->isEnabled());
    userBox()->lineEdit()->clear();
    QTest::keyClicks(passwordBox(), "x");
    EXPECT_FALSE(connectButton()->isEnabled());
}

// One refusal or failure of the center, the question it leads to and the answer given.
struct AnswerCase {
    const char* name;
    const char* errorCode;  // the reply's error; empty: an HTTP failure instead
    int httpStatus;
    // The button the scripted prompt returns for the first question.
    int answer;
    std::string expectedText;
    std::string expectedCaption;
    PromptButtons buttons;
    int expectedRequests;  // authentication requests in all
    // Whether the program is expected to end, counted as exactly one quit.
    bool quits;
    // Whether the reply's error link is expected to be opened.
    bool opensLink;
};

class AnswerBranchTest : public WizardFixture, public ::testing::WithParamInterface<AnswerCase> {};

std::vector<AnswerCase> answerCases() {
    // The reply's error text, a blank line, then text 2202. Expired and NoSuchUser both expect
    // this same question.
    const std::string refused = "Your subscription has expired.\n\n" + text(2202);
    // For HTTP failures only the start of the question is fixed; the check below compares it as a
    // prefix.
    const std::string serious = text(2203);
    return {
        {"ExpiredYesOpensTheLink", "Expired", 200, IDYES, refused, titled(2002), PromptButtons::YesNo, 1, false, true},
        {"ExpiredNoStays", "Expired", 200, IDNO, refused, titled(2002), PromptButtons::YesNo, 1, false, false},
        {"NoSuchUser", "NoSuchUser", 200, IDNO, "Your subscription has expired.\n\n" + text(2202), titled(2002),
         PromptButtons::YesNo, 1, false, false},
        {"AlreadyConnectedNo", "AlreadyConnected", 200, IDNO, text(2208), text(2436), PromptButtons::YesNoCancel, 1,
         false, false},
        {"AlreadyConnectedCancelEnds", "AlreadyConnected", 200, IDCANCEL, text(2208), text(2436),
         PromptButtons::YesNoCancel, 1, true, false},
        {"ServerErrorNo", "", 500, IDNO, serious, titled(2003), PromptButtons::YesNoCancel, 1, false, false},
        {"ServerErrorCancelEnds", "", 500, IDCANCEL, serious, titled(2003), PromptButtons::YesNoCancel, 1, true,
         false},
        {"ServerErrorYesRetries", "", 500, IDYES, serious, titled(2003), PromptButtons::YesNoCancel, 2, false, false},
    };
}

TEST_P(AnswerBranchTest, AsksAndActsOnTheAnswer) {
    const AnswerCase& c = GetParam();
    tools::CenterUser user;
    user.password = "pw";
    // An empty errorCode leaves the reply successful, so only the HTTP status makes the login
    // fail.
    if (*c.errorCode) {
        user.reply.success = false;
        user.reply.errorCode = c.errorCode;
        user.reply.errorText = "Your subscription has expired.";
        user.reply.errorLink = "http://www.corvane.net/renew";
    }
    user.answer.status = c.httpStatus;
    center.setUser("erin", user);
    prompt.addAnswer(c.answer);
    prompt.addAnswer(IDNO);  // a retry meets the same failure; then it ends
    open();
    type("erin", "pw");
    clickConnect();
    ASSERT_TRUE(waitForAnswer());
    // waitForAnswer returns once the question is answered; settle then lets queued work, such as a
    // retry, finish before anything is checked.
    settle();

    const auto asked = prompt.asked();
    ASSERT_GE(asked.size(), 1u);
    // A server-error question may carry detail after text 2203, so only its start is compared.
    if (c.expectedText == text(2203)) {
        EXPECT_EQ(asked[0].text.rfind(c.expectedText, 0), 0u) << asked[0].text;
    } else {
        EXPECT_EQ(asked[0].text, c.expectedText);
    }
    EXPECT_EQ(asked[0].caption, c.expectedCaption);
    EXPECT_EQ(asked[0].buttons, c.buttons);
    EXPECT_EQ(asked[0].icon, PromptIcon::Question);
    // Only ServerErrorYesRetries expects two requests: Yes resends the login, which meets the same
    // 500 and is then declined by the queued IDNO.
    EXPECT_EQ(static_cast<int>(center.requestsTo(center.authPath).size()), c.expectedRequests);
    EXPECT_EQ(quits, c.quits ? 1 : 0);
    EXPECT_EQ(openedUrls.empty(), !c.opensLink);
    if (c.opensLink) {
        EXPECT_EQ(openedUrls[0], "http://www.corvane.net/renew");
    }
    EXPECT_EQ(sheet().activeIndex(), PAGE_LOGIN);
    // No case here answers Yes to AlreadyConnected, so the session-clearing path must never be
    // called.
    EXPECT_TRUE(center.requestsTo(center.clearPath).empty());
    if (!c.quits) {
        EXPECT_TRUE(connectButton()->isEnabled()) << "the fields are kept and Connect is offered again";
        EXPECT_EQ(userBox()->currentText(), "erin");
        EXPECT_TRUE(window->isVisible());
    }
}

// Uses each case's name as the test name, so a failure names its branch.
std::string answerCaseName(const ::testing::TestParamInfo<AnswerCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Center, AnswerBranchTest, ::testing::ValuesIn(answerCases()), answerCaseName);

TEST_F(LoginPageTest, ACenterThatDoesNotAnswerInTimeOffersTheAuthenticationServerPage) {
    tools::CenterUser user;
    // Silent until the client's stall time-out (libcurl judges it over about five seconds).
    user.answer.delay = std::chrono::seconds(60);
    center.setUser("slow", user);
    prompt.addAnswer(IDYES);
    // The options dialog reports acceptance, and optionsOpened records which pages were opened.
    optionsResult.accepted = true;
    open();
    type("slow", "pw");
    clickConnect();
    ASSERT_TRUE(waitForAnswer());
    const auto asked = prompt.asked();
    ASSERT_EQ(asked.size(), 1u);
    // The question must start with text 2220 followed by a newline.
    EXPECT_EQ(asked[0].text.rfind(text(2220) + "\n", 0), 0u) << asked[0].text;
    EXPECT_EQ(asked[0].caption, titled(2003));
    // Exactly one options dialog was opened, showing only page 2.
    EXPECT_EQ(optionsOpened, std::vector<int>{2}) << "only the authentication-server page";
}

TEST_F(LoginPageTest, AStaleWebSessionIsClearedAndTheLoginResentWithoutAClick) {
    tools::CenterUser busy;
    busy.password = "pw";
    busy.reply.success = false;
    busy.reply.errorCode = "AlreadyConnected";
    // The center sets a session cookie on the refusal, and the clearing request must send it back
    // without its attributes.
    busy.answer.setCookie = "CORVANESESSION=abc; path=/";
    center.setUser("busy", busy);
    prompt.addAnswer(IDYES);  // clear the old session
    prompt.addAnswer(IDNO);   // the second login meets the same answer: leave it
    open();
    type("busy", "pw");
    clickConnect();
    // A second question only appears after the clearing succeeds and the login has been resent
    // without another click.
    ASSERT_TRUE(waitUntil([this] { return prompt.asked().size() == 2; }));
    ASSERT_TRUE(waitForAnswer());

    const auto clears = center.requestsTo(center.clearPath);
    ASSERT_EQ(clears.size(), 1u);
    // The clearing request names the session kind and the user along with the cookie.
    EXPECT_EQ(clears[0].field("at"), "web");
    EXPECT_EQ(clears[0].field("username"), "busy");
    EXPECT_EQ(clears[0].cookie, "CORVANESESSION=abc");
    EXPECT_EQ(center.requestsTo(center.authPath).size(), 2u) << "the login went out again by itself";
}

TEST_F(LoginPageTest, AFailedClearingIsExplainedAndKeepsTheFields) {
    tools::CenterUser busy;
    busy.reply.success = false;
    busy.reply.errorCode = "AlreadyConnected";
    center.setUser("busy", busy);
    // The clearing reply reports failure, so the wizard explains it with texts 2209 and 2210
    // instead of resending the login.
    center.setClearAnswer({}, "Result: FAILURE");
    prompt.addAnswer(IDYES);  // clear
    prompt.addAnswer(IDNO);   // not confirmed: do not try again
    open();
    type("busy", "pw");
    clickConnect();
    ASSERT_TRUE(waitUntil([this] { return prompt.asked().size() == 2; }));
    settle();
    EXPECT_EQ(prompt.asked()[1].text, text(2209));
    EXPECT_EQ(prompt.asked()[1].caption, text(2210));
    // With the clearing unconfirmed, the login is not sent again, and Connect is offered for a
    // manual retry.
    EXPECT_EQ(center.requestsTo(center.authPath).size(), 1u);
    EXPECT_TRUE(connectButton()->isEnabled());
}

TEST_F(LoginPageTest, TheAnsweringHostIsKeptEvenWhenTheLoginIsRefused) {
    // The configured built-in host cannot be reached; the next built-in host answers.
    tools::CenterUser refused;
    refused.reply.success = false;
    refused.reply.errorCode = "Stopped";
    refused.reply.errorText = "Stopped.";
    center.setUser("frank", refused);
    prompt.addAnswer(IDNO);
    // The fixture's window is destroyed first so only one exists. In the new window, built-in
    // hosts 0 and 2 connect to port 1 and host 1 connects to the fake center.
    window = nullptr;
    WizardServices s = services();
    s.httpOptions.connectTo = {connectToPort(builtInHost(0), 1), connectToPort(builtInHost(1), center.port()),
                               connectToPort(builtInHost(2), 1)};
    window = std::make_unique<CKestoDlg>(std::move(s), tray);
    window->show();
    // The configuration starts on host 0, which cannot be reached.
    ASSERT_EQ(config().GetCenterHost(), builtInHost(0));
    type("frank", "pw");
    clickConnect();
    ASSERT_TRUE(waitForAnswer());

    ConfigDocument saved(prompt);
    ASSERT_TRUE(saved.Load());
    // The host that answered is saved even though it refused the login.
    EXPECT_EQ(saved.GetCenterHost(), builtInHost(1));
    EXPECT_EQ(sheet().activeIndex(), PAGE_LOGIN);
}

TEST_F(LoginPageTest, WithSavingOffALoginStoresNothing) {
    addUser("gina", "pw");
    open();
    auto* save = findControl<QCheckBox>(window.get(), IDC_SAVE_CREDENTIALS);
    ASSERT_TRUE(save->isChecked());
    // Clicked at x=4, vertically centered, so the click lands on the check box itself and toggles
    // it.
    QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(4, save->height() / 2));
    ASSERT_FALSE(save->isChecked());
    type("gina", "pw");
    clickConnect();
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));

    EXPECT_EQ(sheet().loginUserName(), "gina") << "the dialer still gets the login";
    ConfigDocument saved(prompt);
    ASSERT_TRUE(saved.Load());
    // With saving off, both the save flag and an empty saved-user list are stored, even though the
    // dialer still got the login.
    EXPECT_FALSE(saved.GetCredentialSave());
    std::vector<std::string> users;
    int last = 0;
    saved.ListSavedUsers(users, last);
    EXPECT_TRUE(users.empty());
}

TEST_F(LoginPageTest, ARealMessageBoxIsAnsweredByClickingItsButton) {
    // The same refusal as above, through the program's own message box.
    tools::CenterUser refused;
    refused.reply.success = false;
    refused.reply.errorCode = "Disabled";
    refused.reply.errorText = "The account is disabled.";
    refused.reply.errorLink = "https://www.corvane.net/help";
    center.setUser("hank", refused);
    QtPrompt realPrompt;
    window = nullptr;
    // The old window is destroyed before a window using the real QtPrompt is built, so only the
    // new one answers the center.
    window = std::make_unique<CKestoDlg>(services(realPrompt), tray);
    config().SetCenterHost(center.hostText());
    window->show();
    type("hank", "pw");
    QString seen;
    // The handler is registered before the click because the message box blocks in its own event
    // loop until a button is pressed.
    whenModal<QMessageBox>([&seen](QMessageBox* box) {
        seen = box->text();
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    clickConnect();
    // Yes on the refusal opens the reply's error link.
    ASSERT_TRUE(waitUntil([this] { return !openedUrls.empty(); }));
    EXPECT_TRUE(seen.startsWith("The account is disabled.")) << seen.toStdString();
    EXPECT_EQ(openedUrls[0], "https://www.corvane.net/help");
}

TEST_F(LoginPageTest, SettingOpensTheSettingsSheetAndTheListFollowsItsChanges) {
    saveCredential("lena", "lena-pw", false);
    saveCredential("mike", "mike-pw", true);
    window = std::make_unique<CKestoDlg>(
        [this] {
            WizardServices s = services();
            // runOptions is cleared so that Setting runs the real settings sheet modally instead
            // of the fixture's recorder.
            s.runOptions = nullptr;  // the real settings sheet
            return s;
        }(),
        tray);
    window->show();
    ASSERT_EQ(userBox()->count(), 2);
    // Delete every saved user on the user page, then OK.
    whenModal<COptSheet>([](COptSheet* options) {
        int tab = 0;
        while (tab < options->tabs()->count() && !dynamic_cast<COptUser*>(options->tabs()->widget(tab))) ++tab;
        ASSERT_LT(tab, options->tabs()->count());
        QTabBar* tabs = options->tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        settle();
        QTest::mouseClick(findControl<QPushButton>(options, COptUser::kDeleteAllId), Qt::LeftButton);
        settle();
        QTest::mouseClick(findControl<QPushButton>(options, COptSheet::kOkId), Qt::LeftButton);
    });
    prompt.addAnswer(IDYES);  // if the page asks before deleting all
    QTest::mouseClick(findControl<QPushButton>(window.get(), IDC_SETTING), Qt::LeftButton);
    // After OK the user list is refilled from the saved settings, so deleting both users leaves it
    // empty.
    EXPECT_EQ(userBox()->count(), 0) << "the list is filled again after OK";
    EXPECT_TRUE(userBox()->currentText().isEmpty()) << "the chosen user is gone";
    ConfigDocument saved(prompt);
    ASSERT_TRUE(saved.Load());
    EXPECT_FALSE(saved.FindCredential("mike"));
}

TEST_F(LoginPageTest, TheDemoSubscriberReachesTheProgressPage) {
    tools::AddDemoUsers(center);
    window = std::make_unique<CKestoDlg>(
        [this] {
            WizardServices s = services();
            // The host lookup is replaced with the tools' demo lookup used for the demo user's
            // servers.
            s.hostLookup = tools::DemoHostLookup;
            return s;
        }(),
        tray);
    config().SetCenterHost(center.hostText());
    window->show();
    type("demo", "demo");
    clickConnect();
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    ASSERT_EQ(sheet().serverList().size(), 1u);
    // The demo subscriber gets exactly one server, shown by its first label.
    EXPECT_EQ(sheet().currentServer().displayName(), "vpn1");
}

TEST_F(LoginPageTest, KoreanDesktopsGetKoreanTextsAndQtButtons) {
    setLanguage(Language::Korean);
    // Qt's own translations are loaded as well, so standard buttons such as Cancel are translated.
    ASSERT_TRUE(installQtTranslations());
    open();
    EXPECT_EQ(connectButton()->text().toStdString(), findString(2201, Language::Korean).value());
    EXPECT_NE(sheet().cancelButton()->text(), "Cancel") << "Qt's own button is translated too";
    EXPECT_EQ(window->windowTitle().toStdString(), findString(2001, Language::Korean).value());
}

}  // namespace
}  // namespace corvane::testing
