// The sheet: which pages a page mask shows, and how the caller learns what happened.
#include <QSlider>

#include "RoutingFixture.h"
#include "options/COptConnection.h"
#include "options/RunOptionsSheet.h"

namespace corvane::testing {
namespace {

// Holds the page mask given to the sheet and the tab captions expected for it, in order.
struct MaskCase {
    int mask;
    QStringList captions;
};

class SheetPages : public SheetTest, public ::testing::WithParamInterface<MaskCase> {};

// Every mask shows its pages in the same fixed relative order, and a freshly opened sheet never
// starts with Apply enabled.
TEST_P(SheetPages, TheMaskPicksThePagesInTheirFixedOrder) {
    load();
    open(GetParam().mask);
    EXPECT_EQ(sheet->windowTitle(), "Corvane Settings");
    QStringList captions;
    for (int i = 0; i < sheet->tabs()->count(); ++i) captions << sheet->tabs()->tabText(i);
    EXPECT_EQ(captions, GetParam().captions);
    EXPECT_FALSE(applyEnabled());
}

// Mask 7 shows all five pages and mask 4 the first three. Masks 1 and 2 each show a single page,
// which keeps its place when the pages are combined.
INSTANTIATE_TEST_SUITE_P(
    Masks, SheetPages,
    ::testing::Values(MaskCase{7, {"Connections", "Automatic Start", "Manage users", "Advanced(Routing Table)",
                                   "Authentication Server"}},
                      MaskCase{4, {"Connections", "Automatic Start", "Manage users"}},
                      MaskCase{1, {"Advanced(Routing Table)"}}, MaskCase{2, {"Authentication Server"}}));

TEST_F(SheetTest, OkWithoutRoutingChangesReportsNoRouteChangeAndWritesTheFile) {
    load({{"<route use=\"false\"/>", "<route use=\"true\">" + routeItem("one.test") + "</route>"}});
    open(COptSheet::kAllPages);
    // Visiting the routing tab and coming back must not count as a route change.
    showPage(3);
    showPage(0);
    auto* trackbar = control<QSlider>(COptConnection::kTrackbarId);
    click(control(COptConnection::kRetryId));
    // End moves the trackbar to its maximum, which the file check below expects to be 7.
    QTest::keyClick(trackbar, Qt::Key_End);
    settle();
    pressOk();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->routesChanged());
    EXPECT_NE(ReadFile(file).find("enabled=\"true\" retry-limit=\"7\""), std::string::npos) << ReadFile(file);
}

// RunOptionsSheet shows the sheet modally and reports how it closed; Cancel gives neither accepted
// nor routesChanged.
TEST_F(SheetTest, RunOptionsSheetSaysHowTheSheetClosed) {
    load({{"<route use=\"false\"/>", "<route use=\"true\">" + routeItem("one.test") + "</route>"}});
    whenModal<COptSheet>([](COptSheet* shown) { click(findControl<QWidget>(shown, COptSheet::kCancelId)); });
    OptionsResult cancelled = RunOptionsSheet(*document, prompt, COptSheet::kAllPages, nullptr);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_FALSE(cancelled.routesChanged);

    // Deleting the only route item and pressing OK reports both flags. With the list empty, route
    // use is stored off.
    whenModal<COptSheet>([](COptSheet* shown) {
        auto* list = findControl<QTreeWidget>(shown, COptRouting::kListId);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Delete);
        click(findControl<QWidget>(shown, COptSheet::kOkId));
    });
    OptionsResult routed = RunOptionsSheet(*document, prompt, COptSheet::kRoutingPage, nullptr);
    EXPECT_TRUE(routed.accepted);
    EXPECT_TRUE(routed.routesChanged);
    EXPECT_EQ(document->GetRouteItemCount(), 0);
    EXPECT_FALSE(document->GetRouteUse());
}

}  // namespace
}  // namespace corvane::testing
