// Every control a person operates on every page and in the host dialog has a name for
// assistive technology, its control id as objectName, and is reachable with Tab.
#include <QTreeWidget>

#include "RoutingFixture.h"
#include "base/BuildSettings.h"
#include "support/AccessibilityWalk.h"

namespace corvane::testing {
namespace {

TEST_F(SheetTest, EveryPageIsNamedAndReachableWithTab) {
    // Settings under which every control of every page is enabled.
    load({{"<credencials save=\"true\"/>",
           "<credencials save=\"true\"><credencial username=\"kim\" password=\"\" expires=\"2030-01-01\" "
           "last=\"true\"/></credencials>"},
          {"<retry enabled=\"false\" retry-limit=\"3\"", "<retry enabled=\"true\" retry-limit=\"3\""},
          {"<route use=\"false\"/>", "<route use=\"true\">" + routeItem("one.test") + "</route>"},
          {"host=\"" + std::string(build::kDefaultCenterHost) + "\"", "host=\"203.0.113.9\""}});
    open(COptSheet::kAllPages);
    for (int page = 0; page < sheet->tabs()->count(); ++page) {
        showPage(page);
        if (auto* routes = findControl<QTreeWidget>(sheet.get(), COptRouting::kListId); routes && routes->isVisible())
            routes->setCurrentItem(routes->topLevelItem(0));
        if (auto* users = findControl<QTreeWidget>(sheet.get(), 1063); users && users->isVisible())
            users->setCurrentItem(users->topLevelItem(0));
        const auto problems = accessibilityProblems(sheet.get());
        EXPECT_TRUE(problems.empty()) << sheet->tabs()->tabText(page).toStdString() << ":\n"
                                      << ::testing::PrintToString(problems);
    }
}

TEST_F(SheetTest, TheHostDialogIsNamedAndReachableWithTab) {
    load();
    const RouteItem network("10.30.0.5", "255.255.255.0", nullptr);
    CRouteItem dialog(prompt, &network);
    // A change, so that the Edit button is enabled too.
    click(findControl<QWidget>(&dialog, CRouteItem::kNetworkId));
    const auto problems = accessibilityProblems(&dialog);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace corvane::testing
