// The routing page: route use, the listed items, and adding, changing and deleting them.
#include <fstream>

#include "RoutingFixture.h"

namespace corvane::testing {
namespace {

// With use stored off, the items are still listed, but the list and all four buttons are disabled.
// OK with nothing changed reports no route change.
TEST_F(RoutingPage, RouteUseOffDisablesTheListAndEveryButton) {
    openWithRoutes("false", routeItem("one.test"));
    EXPECT_FALSE(control<QCheckBox>(COptRouting::kUseId)->isChecked());
    for (int id : {COptRouting::kListId, COptRouting::kAddId, COptRouting::kModifyId, COptRouting::kDeleteId})
        EXPECT_FALSE(control(id)->isEnabled()) << id;
    EXPECT_EQ(hosts(), QStringList{"one.test"});
    pressOk();
    EXPECT_FALSE(document->GetRouteUse());
    EXPECT_FALSE(sheet->routesChanged());
}

// Switching use on enables the list and Add, but not Modify, which needs a selection. With no
// items the switch is not kept: Apply stays disabled and OK writes use false.
TEST_F(RoutingPage, RouteUseWithAnEmptyListStaysOff) {
    openWithRoutes("false", "");
    click(control(COptRouting::kUseId));
    EXPECT_TRUE(control(COptRouting::kListId)->isEnabled());
    EXPECT_TRUE(control(COptRouting::kAddId)->isEnabled());
    EXPECT_FALSE(control(COptRouting::kModifyId)->isEnabled());
    EXPECT_FALSE(applyEnabled());
    pressOk();
    EXPECT_FALSE(document->GetRouteUse());
    EXPECT_NE(ReadFile(file).find("<route use=\"false\"/>"), std::string::npos);
}

// gone.test is missing from the hosts file, so it is not listed. After one.test is deleted,
// gone.test is still stored, in its place before 10.30.0.5.
TEST_F(RoutingPage, AnItemThatNoLongerResolvesIsHiddenAndKept) {
    openWithRoutes("true", routeItem("gone.test") + routeItem("one.test") + routeItem("10.30.0.5", "255.255.255.0", "10.30.0.0"));
    EXPECT_EQ(hosts(), (QStringList{"one.test", "10.30.0.5"}));
    EXPECT_EQ(row(1), (QStringList{"10.30.0.5", "255.255.255.0", "10.30.0.0", "1"}));
    EXPECT_FALSE(applyEnabled());
    selectRow(0);
    click(control(COptRouting::kDeleteId));
    pressOk();
    EXPECT_TRUE(sheet->routesChanged());
    EXPECT_EQ(storedHosts(), (std::vector<std::string>{"gone.test", "10.30.0.5"}));
    EXPECT_TRUE(document->GetRouteUse());
}

TEST_F(RoutingPage, AddingAHostStoresItAndSwitchesRouteUseOn) {
    openWithRoutes("false", "");
    click(control(COptRouting::kUseId));
    // The handler is registered before the click, because the dialog runs modally and the click
    // returns only after the dialog closes.
    whenModal<CRouteItem>([](CRouteItem* dialog) {
        EXPECT_EQ(findControl<QPushButton>(dialog, CRouteItem::kOkId)->text(), "Add");
        // The host is typed with capitals; both the row and the stored item show it in lower case.
        enterHost(dialog, "One.Test");
        click(findControl<QWidget>(dialog, CRouteItem::kOkId));
    });
    click(control(COptRouting::kAddId));
    EXPECT_EQ(row(0), (QStringList{"one.test", "255.255.255.255", "one.test", "1"}));
    EXPECT_TRUE(applyEnabled());
    pressOk();
    EXPECT_TRUE(sheet->routesChanged());
    EXPECT_EQ(storedHosts(), std::vector<std::string>{"one.test"});
    EXPECT_TRUE(document->GetRouteUse());
    EXPECT_NE(ReadFile(file).find("hostname=\"one.test\""), std::string::npos) << ReadFile(file);
}

// F2 opens the edit dialog on the selected row, with the button reading Edit. Delete then removes
// that row just like the Delete button.
TEST_F(RoutingPage, DeleteAndF2InTheListActLikeTheirButtons) {
    openWithRoutes("true", routeItem("one.test") + routeItem("web.test"));
    selectRow(1);
    EXPECT_TRUE(control(COptRouting::kModifyId)->isEnabled());
    bool opened = false;
    whenModal<CRouteItem>([&](CRouteItem* dialog) {
        opened = true;
        EXPECT_EQ(findControl<QLineEdit>(dialog, CRouteItem::kHostId)->text(), "web.test");
        EXPECT_EQ(findControl<QPushButton>(dialog, CRouteItem::kOkId)->text(), "Edit");
        click(findControl<QWidget>(dialog, CRouteItem::kCancelId));
    });
    QTest::keyClick(list, Qt::Key_F2);
    settle();
    EXPECT_TRUE(opened);

    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(hosts(), QStringList{"one.test"});
    EXPECT_TRUE(applyEnabled());
    pressApply();
    EXPECT_EQ(storedHosts(), std::vector<std::string>{"one.test"});
    EXPECT_FALSE(applyEnabled());
}

// Cancel discards even a host the dialog has already resolved, so the row and Apply stay as they
// were.
TEST_F(RoutingPage, CancelInTheHostDialogLeavesTheRowUnchanged) {
    openWithRoutes("true", routeItem("10.30.0.5", "255.255.255.0", "10.30.0.0"));
    selectRow(0);
    whenModal<CRouteItem>([](CRouteItem* dialog) {
        enterHost(dialog, "one.test");
        click(findControl<QWidget>(dialog, CRouteItem::kCancelId));
    });
    click(control(COptRouting::kModifyId));
    EXPECT_EQ(row(0), (QStringList{"10.30.0.5", "255.255.255.0", "10.30.0.0", "1"}));
    EXPECT_FALSE(applyEnabled());
}

// The edited item keeps its row's place in the list, but it is stored after the untouched item.
TEST_F(RoutingPage, ARenamedItemReplacesTheOldOne) {
    openWithRoutes("true", routeItem("one.test") + routeItem("10.30.0.5"));
    selectRow(0);
    whenModal<CRouteItem>([](CRouteItem* dialog) {
        enterHost(dialog, "web.test");
        click(findControl<QWidget>(dialog, CRouteItem::kOkId));
    });
    click(control(COptRouting::kModifyId));
    EXPECT_EQ(hosts(), (QStringList{"web.test", "10.30.0.5"}));
    pressOk();
    EXPECT_EQ(storedHosts(), (std::vector<std::string>{"10.30.0.5", "web.test"}));
}

// Rewriting the hosts file while the sheet is open makes one.test unresolvable. The reload after
// Apply then lists nothing, yet one.test remains stored.
TEST_F(RoutingPage, AnItemHiddenByTheReloadAfterApplyIsStillKept) {
    openWithRoutes("true", routeItem("one.test") + routeItem("10.30.0.5"));
    // one.test stops resolving while the sheet is open; the reload after Apply hides it.
    std::ofstream("/etc/hosts") << "10.30.0.5 web.test\n";
    selectRow(1);
    click(control(COptRouting::kDeleteId));
    pressApply();
    EXPECT_TRUE(hosts().isEmpty());
    EXPECT_FALSE(applyEnabled());
    pressOk();
    EXPECT_EQ(storedHosts(), std::vector<std::string>{"one.test"});
    // Puts back the hosts contents that the other tests rely on.
    std::ofstream("/etc/hosts") << kTestHosts;
}

}  // namespace
}  // namespace corvane::testing
