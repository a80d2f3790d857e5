// What a connected subscriber sees: the notices page with the center's notices, and the
// connection monitor opened from the tray menu.
#include <QAction>
#include <QDate>
#include <QListWidget>
#include <QMenu>

#include "app/TrayRules.h"
#include "base/Strings.h"
#include "gui/UiText.h"
#include "wizard/CCorvaneMonitorDlg.h"
#include "wizard/CCorvaneNotice.h"
#include "wizard/CNoteListBox.h"
#include "wizard/TrafficGraph.h"
#include "ProgressFixture.h"
#include "support/AccessibilityWalk.h"

namespace corvane::testing {
namespace {

// Both environments are registered during static initialization, so gtest sets up the XML library
// and the Qt application before any fixture is built.
const auto* const xmlEnvironment = ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// The only server the subscriber may use. The notice and monitor pages show just its first label,
// vpn1.
const std::string kServer = "vpn1.varnex.corvane.net";

class ConnectedTest : public ProgressFixture {
protected:
    // Logs in as "pat" with `notes` and an expiry `daysLeft` ahead, and waits for the notices.
    void connectWith(std::vector<tools::NoteListing> notes, int daysLeft) {
        // The server name resolves to a loopback address, so the dial never leaves the machine.
        names = {{kServer, {"127.0.1.1"}}};
        tools::CenterUser user = subscriber({kServer});
        user.reply.notes = std::move(notes);
        // The expiry is a yyyy-MM-dd date counted from today. Five days ahead produces the expiry
        // notice and thirty days ahead does not, as the tests below expect.
        user.reply.expires = QDate::currentDate().addDays(daysLeft).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        user.reply.message = "Welcome back.";
        center.setUser("pat", user);
        dialer.setDefaultDial(SimulatedDial::success());
        openFast(prompt);
        ASSERT_TRUE(logIn());
        // Reaching the notices page means the login, the dial and the notice fetch all completed.
        ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_NOTICES; }));
    }
    QListWidget& list() { return *findControl<QListWidget>(window.get(), IDC_NOTICE_LIST); }
    std::string label(int id) { return findControl<QLabel>(window.get(), id)->text().toStdString(); }
    // Reads the subjects from the notes attached to the list rows, in row order, rather than from
    // the displayed text.
    std::vector<std::string> subjects() {
        std::vector<std::string> all;
        for (int i = 0; i < list().count(); ++i)
            all.push_back(CNoteListBox::noteOf(list().model()->index(i, 0))->subject);
        return all;
    }
};

// The number also forms the date's last digit and the link's suffix. length sets how many
// characters the body has, and the list's row height is measured from the body.
tools::NoteListing note(const std::string& no, const std::string& subject, size_t length) {
    return {no, "2024-01-1" + no, "http://www.corvane.net/notice/" + no, subject, std::nullopt, "#000080",
            std::string(length, 'x')};
}

TEST_F(ConnectedTest, TheNoticesComeExpiryFirstWithTheirHeightsAndNeverTwice) {
    // The body lengths sit on either side of 50 and 100 characters. The expected heights of 20, 40
    // and 60 rise by one 20-pixel line each time a boundary is crossed.
    connectWith({note("1", "first", 50), note("2", "second", 51), note("3", "third", 101)}, 5);

    auto expectFourInOrder = [this] {
        const auto shown = subjects();
        ASSERT_EQ(shown.size(), 4u);
        // The expiry notice is marked by number -1 and must come first, ahead of the center's
        // notes in the order they were given.
        EXPECT_EQ(CNoteListBox::noteOf(list().model()->index(0, 0))->number, -1) << "the expiry notice leads";
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
                  (std::vector<std::string>{"first", "second", "third"}));
    };
    expectFourInOrder();
    EXPECT_EQ(list().visualItemRect(list().item(1)).height(), 20);
    EXPECT_EQ(list().visualItemRect(list().item(2)).height(), 40);
    EXPECT_EQ(list().visualItemRect(list().item(3)).height(), 60);
    EXPECT_EQ(CNoteListBox::itemHeight(0), 20) << "an empty text takes one line";

    EXPECT_EQ(label(IDC_NOTICE_MESSAGE), "Welcome back.");
    EXPECT_EQ(label(IDC_NOTICE_LAST_LOGIN), loadString(2505)) << "no previous log-in in the reply";
    // Only the server name's first label, vpn1, is put into the message.
    EXPECT_EQ(label(IDC_NOTICE_SERVER), formatString(2507, {"vpn1"}));
    EXPECT_EQ(accessibilityProblems(window.get()), std::vector<std::string>{});
    EXPECT_EQ(sheet().nextButton()->text(), uiText(2501));
    EXPECT_EQ(sheet().cancelButton()->text(), uiText(2506));
    EXPECT_FALSE(sheet().backButton()->isVisible());

    // Activated again, and left and entered again: the same four, once each.
    sheet().setActivePage(PAGE_NOTICES);
    expectFourInOrder();
    // Leaving the page empties both the list and the page's note store, so entering it again
    // rebuilds the list from nothing.
    sheet().setActivePage(PAGE_LOGIN);
    EXPECT_EQ(list().count(), 0);
    EXPECT_TRUE(sheet().noticesPage().notes().empty());
    EXPECT_EQ(sheet().cancelButton()->text(), QStringLiteral("Cancel")) << "the caption it found comes back";
    sheet().setActivePage(PAGE_NOTICES);
    expectFourInOrder();
}

TEST_F(ConnectedTest, FarExpiryAndNoNotesLeaveTheListEmpty) {
    connectWith({}, 30);
    EXPECT_EQ(list().count(), 0);
}

TEST_F(ConnectedTest, DoubleClicksOpenTheNoteOrFocusTheList) {
    connectWith({note("1", "only", 10)}, 30);
    ASSERT_EQ(list().count(), 1);
    // The row's own rectangle is used, so the double click lands on the item.
    const QRect item = list().visualItemRect(list().item(0));
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(openedUrls, (std::vector<std::string>{"http://www.corvane.net/notice/1"}));

    sheet().nextButton()->setFocus();
    const QPoint below(item.center().x(), item.bottom() + 10);
    // The point below the row must still be inside the viewport; otherwise the click would miss
    // the list instead of hitting its empty area.
    ASSERT_LT(below.y(), list().viewport()->height());
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(openedUrls.size(), 1u) << "empty space opens nothing";
    // Focus only moves once the window is active, and the offscreen platform does not activate it
    // by itself.
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(waitUntil([this] { return list().hasFocus(); }, std::chrono::seconds(2)));
}

TEST_F(ConnectedTest, OkSendsTheWizardToTheTray) {
    connectWith({}, 30);
    // On this page the next button acts as OK. It hides the window to the tray with the connected
    // icon and leaves the notices page active.
    QTest::mouseClick(sheet().nextButton(), Qt::LeftButton);
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.icon, IDI_TRAY_CONNECTED);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sheet().activeIndex(), PAGE_NOTICES);
}

// The monitor as a person opens it from the tray menu.
class MonitorTest : public ConnectedTest {
protected:
    CCorvaneMonitorDlg& openMonitor(bool fromTheTray = true) {
        // The graph test skips adding the tray icon; the view action must still be found and
        // enabled then.
        if (fromTheTray) window->addTrayIcon();
        // The menu is rebuilt before the lookup, so the action's enabled state reflects the
        // current connection.
        window->updateTrayMenu();
        QAction* view = window->trayMenu().findChild<QAction*>(controlName(ID_VIEW_NETWORK_STATE));
        EXPECT_TRUE(view && view->isEnabled());
        view->trigger();
        EXPECT_NE(window->monitor(), nullptr);
        return *window->monitor();
    }
    std::string value(int id) { return findControl<QLabel>(window->monitor(), id)->text().toStdString(); }
};

TEST_F(MonitorTest, ShowsTheFiguresGroupedAndHidesAfterADrop) {
    RasStatistics figures;
    figures.bytesRcved = 1234567;
    figures.bytesXmited = 2048;
    figures.framesRcved = 1000;
    figures.framesXmited = 16;
    // 3725000 milliseconds is 1 hour, 2 minutes and 5 seconds, the three numbers the expected
    // duration text is formatted with.
    figures.connectDuration = 3725000;
    dialer.fixStatistics(figures);
    connectWith({}, 30);

    CCorvaneMonitorDlg& monitor = openMonitor();
    ASSERT_TRUE(monitor.isVisible());
    // Counts are shown with thousands separators and a unit word: 1234567 becomes "1,234,567
    // Bytes".
    EXPECT_EQ(value(IDC_MONITOR_BYTES_RECEIVED), "1,234,567 Bytes");
    EXPECT_EQ(value(IDC_MONITOR_BYTES_SENT), "2,048 Bytes");
    EXPECT_EQ(value(IDC_MONITOR_FRAMES_RECEIVED), "1,000 Frames");
    EXPECT_EQ(value(IDC_MONITOR_FRAMES_SENT), "16 Frames");
    EXPECT_EQ(value(IDC_MONITOR_DURATION), formatString(2102, {1, 2, 5}));
    EXPECT_EQ(value(IDC_MONITOR_SERVER), "vpn1");
    EXPECT_FALSE(value(IDC_MONITOR_CONNECT_TIME).empty());
    EXPECT_EQ(value(IDC_MONITOR_EXPIRY),
              textLocale().toString(QDate::currentDate().addDays(30), QLocale::LongFormat).toStdString());
    EXPECT_TRUE(monitor.isRefreshing());

    // OK hides it and its timer stops; shown again, the timer runs again.
    QTest::mouseClick(findControl<QPushButton>(&monitor, IDC_MONITOR_OK), Qt::LeftButton);
    EXPECT_FALSE(monitor.isVisible());
    EXPECT_FALSE(monitor.isRefreshing()) << "no timer while hidden";
    openMonitor();
    EXPECT_TRUE(monitor.isRefreshing());

    // The server drops the connection: the next tick finds no statistics and hides.
    dialer.dropConnection(sheet().dialer()._rasConn.load());
    ASSERT_TRUE(waitUntil([&] { return !monitor.isVisible(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(monitor.isRefreshing());
}

TEST_F(MonitorTest, TheGraphFollowsTheTraffic) {
    connectWith({}, 30);
    CCorvaneMonitorDlg& monitor = openMonitor(false);
    // The offscreen platform leaves the activation with the main window; a person's click
    // would move it to the monitor.
    QApplication::setActiveWindow(&monitor);
    EXPECT_EQ(accessibilityProblems(&monitor), std::vector<std::string>{});
    // Waits up to four seconds for the first sample before comparing the last received value with
    // the last sent value.
    ASSERT_TRUE(waitUntil([&] { return monitor.graph().received().size() >= 1; }, std::chrono::seconds(4)));
    // The simulated line receives 8192 bytes a second and sends 2048.
    EXPECT_GT(monitor.graph().received().back(), monitor.graph().sent().back());
}

TEST_F(MonitorTest, RestartHidesAndGoesBackToTheLogin) {
    connectWith({}, 30);
    CCorvaneMonitorDlg& monitor = openMonitor();
    QTest::mouseClick(findControl<QPushButton>(&monitor, IDC_MONITOR_RESTART), Qt::LeftButton);
    // Restart hides the monitor and returns to the login page with the window shown, and the
    // program does not quit.
    EXPECT_FALSE(monitor.isVisible());
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_LOGIN; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quits, 0);
}

TEST_F(MonitorTest, DisconnectEndsTheProgramAfterTheHangUp) {
    connectWith({}, 30);
    CCorvaneMonitorDlg& monitor = openMonitor();
    QTest::mouseClick(findControl<QPushButton>(&monitor, IDC_MONITOR_DISCONNECT), Qt::LeftButton);
    EXPECT_FALSE(monitor.isVisible());
    // Disconnect, by contrast, ends the program exactly once after the hang-up completes.
    ASSERT_TRUE(waitUntil([this] { return quits == 1; }));
}

}  // namespace
}  // namespace corvane::testing
