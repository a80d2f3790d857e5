// The host dialog on its own: the host check on leaving the field, the net masks offered,
// and the explanation when a changed host no longer fits the network mask.
#include "RoutingFixture.h"

namespace corvane::testing {
namespace {

// Shows a CRouteItem dialog directly, without the routing page. It uses the scripted prompt, so
// message boxes are recorded in prompt.asked() instead of being shown.
class HostDialog : public SheetTest {
protected:
    // modified is null for a new item, or the item being edited. The dialog must be active because
    // enterHost checks isActiveWindow before typing.
    CRouteItem& show(const RouteItem* modified) {
        dialog = std::make_unique<CRouteItem>(prompt, modified);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    // Looks controls up in the dialog rather than the sheet, and returns null for an unknown id
    // without the EXPECT that control() adds.
    template <typename T = QWidget>
    T* item(int id) const { return findControl<T>(dialog.get(), id); }
    // The dialog is destroyed before the base teardown, so it never outlives the configuration and
    // prompt it was built with.
    void TearDown() override {
        dialog.reset();
        SheetTest::TearDown();
    }
    std::unique_ptr<CRouteItem> dialog;
};

TEST_F(HostDialog, EnterChecksTheHostAndMovesOnWithoutClosing) {
    show(nullptr);
    EXPECT_FALSE(item(CRouteItem::kOkId)->isEnabled());
    EXPECT_FALSE(item(CRouteItem::kMaskId)->isEnabled());
    enterHost(dialog.get(), "one.test");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), item(CRouteItem::kNetworkId));
    EXPECT_EQ(item<QLabel>(CRouteItem::kFoundLabelId)->text(), "Found IP address:");
    EXPECT_EQ(listTexts(item<QListWidget>(CRouteItem::kAddressesId)), QStringList{"10.1.1.1"});
    EXPECT_EQ(item<QLabel>(CRouteItem::kDestId)->text(), "one.test");
    EXPECT_TRUE(item(CRouteItem::kOkId)->isEnabled());
    EXPECT_TRUE(prompt.asked().empty());

    // Enter anywhere else does not press Add either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    SheetTest::settle();
    EXPECT_TRUE(dialog->isVisible());
}

// An unknown name produces exactly one input-error box and puts focus back in the host field. The
// destination shows "---", the list shows the error text, and OK and the network box stay
// disabled.
TEST_F(HostDialog, ARefusedHostIsExplainedAndTheFocusReturnsToTheField) {
    show(nullptr);
    enterHost(dialog.get(), "nosuch.test");
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked()[0].text, "There is no the host of the name.");
    EXPECT_EQ(prompt.asked()[0].caption, "Input error");
    EXPECT_EQ(QApplication::focusWidget(), item(CRouteItem::kHostId));
    EXPECT_EQ(item<QLabel>(CRouteItem::kFoundLabelId)->text(), "Error:");
    EXPECT_EQ(item<QLabel>(CRouteItem::kDestId)->text(), "---");
    EXPECT_EQ(listTexts(item<QListWidget>(CRouteItem::kAddressesId)), QStringList{"There is no the host of the name."});
    EXPECT_FALSE(item(CRouteItem::kOkId)->isEnabled());
    EXPECT_FALSE(item(CRouteItem::kNetworkId)->isEnabled());
}

TEST_F(HostDialog, OnlyTheMasksThatFitEveryAddressAreOffered) {
    show(nullptr);
    enterHost(dialog.get(), "split.test");  // 10.0.0.1 and 10.0.1.1
    EXPECT_EQ(comboTexts(item<QComboBox>(CRouteItem::kMaskId)),
              (QStringList{"255.255.255.255/32 - Single Host", "255.255.0.0/16 - B Class", "255.0.0.0/8 - A Class"}));
    click(item(CRouteItem::kNetworkId));
    EXPECT_TRUE(item(CRouteItem::kMaskId)->isEnabled());
    EXPECT_EQ(item<QComboBox>(CRouteItem::kMaskId)->currentText(), "255.255.0.0/16 - B Class");
    EXPECT_EQ(item<QLabel>(CRouteItem::kDestId)->text(), "10.0.0.0");
    EXPECT_EQ(dialog->editedItem().netMask(), "255.255.0.0");

    // Unchecking the box goes back to index 0, the single-host mask, and the destination becomes
    // the host name again.
    click(item(CRouteItem::kNetworkId));
    EXPECT_FALSE(item(CRouteItem::kMaskId)->isEnabled());
    EXPECT_EQ(item<QComboBox>(CRouteItem::kMaskId)->currentIndex(), 0);
    EXPECT_EQ(item<QLabel>(CRouteItem::kDestId)->text(), "split.test");
}

// A stored /24 network item opens with the network box checked and OK disabled, because nothing
// has changed yet.
TEST_F(HostDialog, ChangingANetworkItemsHostToOneThatDoesNotFitExplainsTheSingleHostMask) {
    const RouteItem network("10.30.0.5", "255.255.255.0", nullptr);
    show(&network);
    EXPECT_TRUE(item<QCheckBox>(CRouteItem::kNetworkId)->isChecked());
    EXPECT_EQ(item<QComboBox>(CRouteItem::kMaskId)->currentText(), "255.255.255.0/24 - C Class");
    EXPECT_FALSE(item(CRouteItem::kOkId)->isEnabled());

    enterHost(dialog.get(), "far.test");  // 10.20.0.1 and 10.21.0.1
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked()[0].text,
              "The network settings have automatically changed. \n\n Reason of change:\n"
              "The inquired IP addresses do not exist in the same network. \nTherefore, it cannot connect to the "
              "network.\n255.255.255.255 is used as its net mask.");
    EXPECT_EQ(prompt.asked()[0].caption, "Change the automatic settings");
    EXPECT_FALSE(item<QCheckBox>(CRouteItem::kNetworkId)->isChecked());
    EXPECT_EQ(item<QComboBox>(CRouteItem::kMaskId)->currentIndex(), 0);
    EXPECT_EQ(comboTexts(item<QComboBox>(CRouteItem::kMaskId)),
              (QStringList{"255.255.255.255/32 - Single Host", "255.0.0.0/8 - A Class"}));
    EXPECT_EQ(dialog->editedItem().netMask(), "255.255.255.255");
    EXPECT_TRUE(item(CRouteItem::kOkId)->isEnabled());
}

TEST_F(HostDialog, ANewHostThatStillFitsKeepsTheNetworkWithoutABox) {
    const RouteItem network("10.30.0.5", "255.255.255.0", nullptr);
    show(&network);
    enterHost(dialog.get(), "web.test");  // 10.30.0.5 by name
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_TRUE(item<QCheckBox>(CRouteItem::kNetworkId)->isChecked());
    EXPECT_EQ(item<QLabel>(CRouteItem::kDestId)->text(), "10.30.0.0");
    EXPECT_TRUE(item(CRouteItem::kOkId)->isEnabled());
}

TEST_F(HostDialog, ClickingEditStraightFromAChangedHostChecksItInsteadOfClosing) {
    const RouteItem network("10.30.0.5", "255.255.255.0", nullptr);
    show(&network);
    auto* masks = item<QComboBox>(CRouteItem::kMaskId);
    masks->setFocus();
    // Down moves the mask from the stored /24 entry to the next one; that is a change, so Edit
    // becomes enabled.
    QTest::keyClick(masks, Qt::Key_Down);  // /25: a change, so Edit is enabled
    SheetTest::settle();
    ASSERT_TRUE(item(CRouteItem::kOkId)->isEnabled());

    auto* host = item<QLineEdit>(CRouteItem::kHostId);
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, "one.test");
    // The host text was changed but not yet checked, so this first click resolves it as Enter
    // would and keeps the dialog open. Only the second click accepts.
    click(item(CRouteItem::kOkId));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->editedItem().hostName(), "one.test");
    EXPECT_EQ(listTexts(item<QListWidget>(CRouteItem::kAddressesId)), QStringList{"10.1.1.1"});

    click(item(CRouteItem::kOkId));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace corvane::testing
