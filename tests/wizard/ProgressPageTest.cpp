// The progress page from the login on: every way a dial can end, the retries on the entry's
// addresses and on further entries, the server search, the questions of the failures, Stop,
// Reconnect and First, and the redial after a dropped connection.
#include <QMessageBox>

#include "base/Strings.h"
#include "gui/QtPrompt.h"
#include "gui/UiText.h"
#include "wizard/ConnectionAnimation.h"
#include "ProgressFixture.h"
#include "support/ModalAnswer.h"
#include "support/AccessibilityWalk.h"

namespace corvane::testing {
namespace {

const auto* const xmlEnvironment = ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

std::string text(unsigned id) { return loadString(id); }

// Dial scripts.
SimulatedDial fails(std::uint32_t code = 800) { return SimulatedDial::failingAt(RasState::Authenticate, code); }
SimulatedDial connects(const std::string& client = "100.64.0.2") {
    SimulatedDial d;
    d.clientAddress = client;
    return d;
}
SimulatedDial slow() {
    SimulatedDial d;
    d.stepDelay = std::chrono::milliseconds(400);
    return d;
}

// How a row ends.
enum class End { Reconnect, Exhausted, Notices, Quit, Prompted, LoginPage };

// What the person does once the page has reached the row's first stop.
enum class Act { Nothing, Stop, ReconnectAfterwards, First };

struct Row {
    const char* name;
    bool retry;
    int limit;
    bool alternative;
    std::vector<std::string> servers;  // names the reply lists (resolved by `names` below)
    std::vector<std::string> reachable;  // addresses that answer the server search
    std::vector<SimulatedDial> dials;    // in order; then the default (a failure)
    std::vector<int> answers;
    Act act;
    End end;
    std::vector<std::string> dialed;  // every number dialed, in order
    std::string status;               // the status line at the end
    std::string detail;               // the detail line at the end (empty: not checked)
    std::vector<std::string> questions;  // texts asked, in order
    std::vector<std::string> opened;     // web pages opened
    int clears = 0;                       // PPP session clearings asked of the center
    int quits = 0;
    std::string staticAddress = "100.64.0.2";
};

const std::string A1 = "127.0.1.1", A2 = "127.0.1.2", B1 = "127.0.2.1", B2 = "127.0.2.2", C1 = "127.0.3.1";

std::vector<Row> rows() {
    const std::string faq = "faq";
    return {
        {"LimitZeroNoAlternativesStopsAfterOneAttempt", true, 0, false, {"one"}, {}, {fails()}, {}, Act::Nothing,
         End::Reconnect, {A1}, text(2416), formatString(2419, {0}), {}, {}, 0, 0},
        {"LimitZeroWithAlternativesMovesOnAtOnce", true, 0, true, {"one", "single"}, {}, {fails(), fails()}, {},
         Act::Nothing, End::Exhausted, {A1, C1}, text(2412), text(2413), {}, {}, 0, 0},
        {"LimitThreeNoAlternativesCyclesTheAddresses", true, 3, false, {"two"}, {}, {fails(), fails(), fails()}, {},
         Act::Nothing, End::Reconnect, {A1, A2, A1}, text(2416), formatString(2419, {3}), {}, {}, 0, 0},
        {"LimitThreeWithAlternativesTriesEveryEntryThenGivesUp", true, 3, true, {"two", "single"}, {}, {}, {},
         Act::Nothing, End::Exhausted, {A1, A2, A1, C1, C1, C1}, text(2412), text(2413), {}, {}, 0, 0},
        {"RetryDisabledOffersReconnect", false, 3, true, {"two"}, {}, {fails()}, {}, Act::Nothing, End::Reconnect,
         {A1}, text(9131), "", {}, {}, 0, 0},
        {"StopDuringADialOffersReconnectAndNoRetry", true, 3, true, {"two"}, {}, {slow()}, {}, Act::Stop,
         End::Reconnect, {A1}, text(9131), text(2418), {}, {}, 0, 0},
        {"AddressMismatchHangsUpAndRetriesTheNextAddress", true, 2, false, {"two"}, {},
         {connects("100.64.9.9"), connects()}, {}, Act::Nothing, End::Notices, {A1, A2}, "", "", {}, {}, 0, 0},
        {"RefusedLoginClearedRedialsTheNextAddress", true, 3, false, {"two"}, {}, {fails(691), connects()}, {IDYES},
         Act::Nothing, End::Notices, {A1, A2}, "", "", {text(2435)}, {}, 1, 0},
        {"RefusedLoginNotClearedOffersReconnect", true, 3, false, {"two"}, {}, {fails(691)}, {IDNO}, Act::Nothing,
         End::Reconnect, {A1}, text(9131), "", {text(2435)}, {}, 0, 0},
        {"PortErrorYesEndsTheProgram", true, 3, false, {"two"}, {}, {fails(711)}, {IDYES}, Act::Nothing, End::Quit,
         {A1}, text(2404), "", {text(2433)}, {faq}, 0, 1},
        {"PortErrorNoOpensTheFaqAndStays", true, 3, false, {"two"}, {}, {fails(711)}, {IDNO}, Act::Nothing,
         End::Prompted, {A1}, text(2404), "", {text(2433)}, {faq}, 0, 0},
        {"SecurityErrorAsksAboutTheCryptography", true, 3, false, {"two"}, {}, {fails(789)}, {IDNO}, Act::Nothing,
         End::Prompted, {A1}, text(2404), "", {text(2432)}, {faq}, 0, 0},
        {"SearchFindsTheFastestAddress", true, 1, true, {"one", "pair"}, {B2}, {fails(), connects()}, {},
         Act::Nothing, End::Notices, {A1, B2}, "", "", {}, {}, 0, 0},
        {"SearchWithoutAnswersGivesUp", true, 1, true, {"one", "pair"}, {}, {fails()}, {}, Act::Nothing,
         End::Exhausted, {A1}, text(2412), text(2413), {}, {}, 0, 0},
        {"NoServerResolvedHasNothingToTry", true, 3, true, {"nowhere"}, {}, {}, {}, Act::Nothing, End::Exhausted, {},
         text(2412), text(2413), {}, {}, 0, 0},
        {"ReconnectStartsTheCountAgain", true, 2, false, {"two"}, {}, {}, {}, Act::ReconnectAfterwards,
         End::Reconnect, {A1, A2, A1, A2}, text(2416), formatString(2419, {2}), {}, {}, 0, 0},
        {"FirstGoesBackToTheLoginPage", true, 0, true, {"one"}, {}, {}, {}, Act::First, End::LoginPage, {A1}, "", "",
         {}, {}, 0, 0},
    };
}

class TransitionTest : public ProgressFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(TransitionTest, FollowsTheRow) {
    const Row& row = GetParam();
    retrySettings(row.retry, row.limit, row.alternative);
    names = {{"one", {A1}}, {"two", {A1, A2}}, {"single", {C1}}, {"pair", {B1, B2}}, {"nowhere", {}}};
    for (const std::string& address : row.reachable) reachable(address);
    addSubscriber(row.servers, row.staticAddress);
    dialer.setDefaultDial(fails());
    for (const SimulatedDial& d : row.dials) dialer.queueDial(d);
    for (int answer : row.answers) prompt.addAnswer(answer);
    openFast(prompt);
    ASSERT_TRUE(logIn());

    auto ended = [this](End end) {
        switch (end) {
        case End::Reconnect: return reconnectOffered();
        case End::Exhausted: return status() == text(2412);
        case End::Notices: return sheet().activeIndex() == PAGE_NOTICES;
        case End::Quit: return quits > 0;
        case End::Prompted: return !prompt.asked().empty();
        case End::LoginPage: return sheet().activeIndex() == PAGE_LOGIN;
        }
        return false;
    };
    switch (row.act) {
    case Act::Stop:
        ASSERT_TRUE(waitUntil([this] { return dialer.dialCount() == 1 && sheet().dialer()._rasConn.load() != 0; }));
        QTest::mouseClick(sheet().nextButton(), Qt::LeftButton);
        EXPECT_EQ(detail(), text(2418));
        break;
    case Act::ReconnectAfterwards:
        ASSERT_TRUE(waitUntil([&] { return ended(End::Reconnect); }));
        EXPECT_EQ(page().retryCount(), 0u);
        QTest::mouseClick(reconnectButton(), Qt::LeftButton);
        EXPECT_FALSE(reconnectButton()->isVisible());
        break;
    case Act::First:
        ASSERT_TRUE(waitUntil([&] { return ended(End::Exhausted); }));
        EXPECT_TRUE(sheet().backButton()->isVisible());
        EXPECT_FALSE(sheet().nextButton()->isEnabled());
        QTest::mouseClick(sheet().backButton(), Qt::LeftButton);
        break;
    case Act::Nothing: break;
    }
    ASSERT_TRUE(waitUntil([&] { return ended(row.end); })) << "status: " << status() << " / " << detail();
    // Nothing more happens afterwards: no timer is left that would dial again.
    settle(std::chrono::milliseconds(150));
    if (row.end != End::Quit) {
        EXPECT_TRUE(ended(row.end)) << "status: " << status();
    }

    EXPECT_EQ(dialer.numbers(), row.dialed);
    if (!row.status.empty()) {
        EXPECT_EQ(status(), row.status);
    }
    if (!row.detail.empty()) {
        EXPECT_EQ(detail(), row.detail);
    }
    std::vector<std::string> asked;
    for (const AskedQuestion& q : prompt.asked()) {
        if (q.text == text(2205)) continue;  // the login's warning about a reply with several servers
        asked.push_back(q.text);
        EXPECT_EQ(q.caption, text(q.text == text(2435) ? 2436 : 2434));
    }
    EXPECT_EQ(asked, row.questions);
    ASSERT_EQ(openedUrls.size(), row.opened.size());
    for (const std::string& url : openedUrls) EXPECT_EQ(url, "http://" + center.hostText() + "/faq.html");
    EXPECT_EQ(static_cast<int>(center.requestsTo(center.clearPath).size()), row.clears);
    for (const tools::RecordedRequest& clear : center.requestsTo(center.clearPath)) EXPECT_EQ(clear.field("at"), "ppp");
    EXPECT_EQ(quits, row.quits);

    switch (row.end) {
    case End::Reconnect:
        EXPECT_TRUE(sheet().backButton()->isVisible()) << "First is offered with Reconnect";
        EXPECT_EQ(sheet().wizardButtons(), PSWIZB_BACK | PSWIZB_NEXT);
        EXPECT_EQ(page().animation().label(), ConnectionAnimation::kError);
        break;
    case End::Exhausted:
        EXPECT_EQ(sheet().wizardButtons(), PSWIZB_BACK);
        EXPECT_FALSE(reconnectButton()->isVisible());
        break;
    case End::Notices:
        EXPECT_EQ(page().animation().label(), ConnectionAnimation::kDone);
        EXPECT_FALSE(page().animation().isTicking()) << "the picture stops once connected";
        EXPECT_TRUE(tray.calls.empty()) << "no tray icon while the window is shown";
        break;
    case End::LoginPage: EXPECT_EQ(sheet().nextButton()->text().toStdString(), text(2201)); break;
    default: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TransitionTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// Every failed dial is told to the center, with the error and the dialed address.
TEST_F(ProgressFixture, FailedDialsAreReportedToTheCenter) {
    retrySettings(true, 2, false);
    names = {{"two", {A1, A2}}};
    addSubscriber({"two"});
    dialer.setDefaultDial(fails(800));
    // A code without a text of ours is explained in the VPN service's own words.
    dialer.setErrorString(800, "The tunnel could not be opened.");
    openFast(prompt);
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(waitUntil([this] { return reconnectOffered(); }));
    EXPECT_EQ(accessibilityProblems(window.get()), std::vector<std::string>{}) << "with Reconnect and First shown";
    ASSERT_TRUE(waitUntil([this] { return center.requestsTo(center.reportPath).size() == 2; }));
    const auto reports = center.requestsTo(center.reportPath);
    EXPECT_EQ(reports[0].cookie, "CORVANESESSION=s1");
    EXPECT_NE(reports[0].body.find("800"), std::string::npos) << reports[0].body;
    EXPECT_EQ(reports[0].field("errormsg"), "The tunnel could not be opened.");
    EXPECT_NE(reports[0].body.find(A1), std::string::npos) << reports[0].body;
    EXPECT_NE(reports[1].body.find(A2), std::string::npos) << reports[1].body;
}

// A drop while the notices page is shown brings the progress page back with the window,
// and the redial follows on the next address after the longer period.
TEST_F(ProgressFixture, ADropOnTheNoticesPageRedialsTheNextAddress) {
    retrySettings(true, 3, false);
    names = {{"two", {A1, A2}}};
    addSubscriber({"two"});
    dialer.queueDial(SimulatedDial::droppingAfter(std::chrono::milliseconds(200)));
    dialer.setDefaultDial(connects());
    openFast(prompt);
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_NOTICES; }));
    EXPECT_TRUE(sheet().echo().IsRunning() || !sheet().echo().IsAvailable());
    window->addTrayIcon();
    ASSERT_TRUE(tray.shown);

    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    EXPECT_TRUE(page().isTimerPending(TIMER_REDIAL));
    EXPECT_FALSE(page().isTimerPending(TIMER_START)) << "the page did not start from the beginning";
    EXPECT_EQ(status(), text(2416));
    EXPECT_TRUE(window->isVisible()) << "the window comes back from the tray";
    EXPECT_FALSE(tray.shown);
    EXPECT_EQ(sheet().nextButton()->text().toStdString(), text(2401));
    EXPECT_EQ(sheet().cancelButton()->text().toStdString(), text(2417));
    EXPECT_EQ(dialer.numbers().size(), 1u) << "no redial before the period";

    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_NOTICES; }));
    EXPECT_EQ(dialer.numbers(), (std::vector<std::string>{A1, A2}));
}

// While the window waits in the tray, the desktop is told once when the connection is made,
// once when it drops and once when it is back; not at all while the window is shown.
TEST_F(ProgressFixture, TheDesktopIsToldOfEachChangeOnceWhileInTheTray) {
    retrySettings(true, 3, false);
    names = {{"two", {A1, A2}}};
    addSubscriber({"two"});
    dialer.queueDial(SimulatedDial::droppingAfter(std::chrono::milliseconds(400)));
    dialer.setDefaultDial(connects());
    openFast(prompt);
    window->addTrayIcon();
    type("pat", "pw");
    clickConnect();
    ASSERT_TRUE(waitUntil([this] { return !tray.shownMessages.empty(); }));
    EXPECT_EQ(tray.shownMessages, (std::vector<std::string>{text(1080001)}));
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_NOTICES; }));
    window->addTrayIcon();  // the person sends it back to the tray

    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    EXPECT_EQ(tray.shownMessages, (std::vector<std::string>{text(1080001), text(1080002)}));
    window->addTrayIcon();  // and once more, before the redial
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_NOTICES; }));
    EXPECT_EQ(tray.shownMessages, (std::vector<std::string>{text(1080001), text(1080002), text(1080003)}));

    // Shown, or on a desktop without notifications: nothing.
    tray.messages = false;
    window->addTrayIcon();
    dialer.dropConnection(sheet().dialer()._rasConn.load());
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    EXPECT_EQ(tray.shownMessages.size(), 3u);
}

// After a cleared session the redial runs with only Stop offered: Reconnect and First, which
// the refused dial's hang-up offered while the question was open, are gone.
TEST_F(ProgressFixture, ARedialAfterAClearedSessionOffersOnlyStop) {
    retrySettings(true, 3, false);
    names = {{"two", {A1, A2}}};
    addSubscriber({"two"});
    dialer.queueDial(fails(691));
    dialer.queueDial(slow());
    prompt.addAnswer(IDYES);
    openFast(prompt);
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(waitUntil([this] { return dialer.dialCount() == 2; }));
    settle();
    EXPECT_FALSE(reconnectButton()->isVisible());
    EXPECT_FALSE(sheet().backButton()->isVisible());
    EXPECT_EQ(sheet().wizardButtons(), PSWIZB_NEXT);
    EXPECT_EQ(status(), text(2410));
}

// The question after a refused login is a real message box; the person answers No.
TEST_F(ProgressFixture, ARealQuestionAnsweredNoLeavesReconnect) {
    retrySettings(true, 3, false);
    names = {{"one", {A1}}};
    addSubscriber({"one"});
    dialer.setDefaultDial(fails(691));
    QtPrompt real;
    openFast(real);
    QString seen;
    whenModal<QMessageBox>([&seen](QMessageBox* box) {
        seen = box->text();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(waitUntil([this] { return reconnectOffered(); }));
    EXPECT_EQ(seen, uiText(2435));
    EXPECT_TRUE(center.requestsTo(center.clearPath).empty());
    EXPECT_EQ(dialer.numbers().size(), 1u);
}

// The tray icon follows the page while the window waits in the tray.
TEST_F(ProgressFixture, TheTrayIconFollowsTheConnection) {
    retrySettings(true, 0, false);
    names = {{"one", {A1}}};
    addSubscriber({"one"});
    SimulatedDial steady = connects();
    steady.stepDelay = std::chrono::milliseconds(60);
    dialer.queueDial(steady);
    openFast(prompt);
    window->addTrayIcon();
    type("pat", "pw");
    clickConnect();
    ASSERT_TRUE(waitUntil([this] { return dialer.dialCount() == 1; }));
    EXPECT_EQ(tray.icon, IDI_TRAY_CONNECTING);
    EXPECT_EQ(tray.tip, uiText(IDS_TIP_CONNECTING));
    EXPECT_TRUE(page().animation().label() == ConnectionAnimation::kConnecting);
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_NOTICES; }));
    EXPECT_EQ(tray.icon, IDI_TRAY_CONNECTED);
    EXPECT_EQ(tray.tip, uiText(IDS_TIP_CONNECTED));
}

}  // namespace
}  // namespace corvane::testing
