// The authentication-server page: built-in hosts or a public IPv4 address.
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include "OptionsFixture.h"
#include "base/BuildSettings.h"
#include "gui/QtPrompt.h"
#include "options/COptAuthServer.h"
#include "support/ModalAnswer.h"

namespace corvane::testing {
namespace {

// The host stored in the default settings. openWithHost replaces it by text substitution in the
// loaded settings.
const std::string kDefaultHost(build::kDefaultCenterHost);

class AuthServerPage : public SheetTest {
protected:
    void openWithHost(const std::string& host) {
        // The replacement matches the host attribute exactly as the default settings write it.
        load({{"host=\"" + kDefaultHost + "\"", "host=\"" + host + "\""}});
        open(COptSheet::kAuthServerPage);
        builtIn = control<QRadioButton>(COptAuthServer::kDefaultId);
        specific = control<QRadioButton>(COptAuthServer::kSpecificId);
        address = control<QLineEdit>(COptAuthServer::kAddressId);
    }
    // Clicking specific enables the field. Select-all then Delete empties it before typing, so the
    // field ends up holding exactly text, and settle lets the page process the edits.
    void typeAddress(const QString& text) {
        click(specific);
        address->selectAll();
        QTest::keyClick(address, Qt::Key_Delete);
        QTest::keyClicks(address, text);
        settle();
    }
    QRadioButton* builtIn = nullptr;
    QRadioButton* specific = nullptr;
    QLineEdit* address = nullptr;
};

struct AddressCase {
    const char* typed;
    bool accepted;
};

class AuthServerAddresses : public AuthServerPage, public ::testing::WithParamInterface<AddressCase> {};

// On refusal, one message with only an Ok button is shown. The sheet stays open, the stored host
// is unchanged and the typed text stays in the field.
TEST_P(AuthServerAddresses, OkStoresAPublicAddressAndRefusesTheRestWith3001) {
    const AddressCase& c = GetParam();
    openWithHost(kDefaultHost);
    typeAddress(c.typed);
    pressOk();
    if (c.accepted) {
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(document->GetCenterHost(), c.typed);
        EXPECT_TRUE(prompt.asked().empty());
        return;
    }
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked()[0].text,
              "It is an invalid IP address for authentication server. Please check it and input again.");
    EXPECT_EQ(prompt.asked()[0].caption, "Corvane Connection Wizard");
    EXPECT_EQ(prompt.asked()[0].buttons, PromptButtons::Ok);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(document->GetCenterHost(), kDefaultHost);
    EXPECT_EQ(address->text(), c.typed);  // nothing typed is lost
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthServerAddresses,
                         ::testing::Values(AddressCase{"192.168.0.1", false}, AddressCase{"10.1.2.3", false},
                                           AddressCase{"172.20.0.1", false}, AddressCase{"127.0.0.1", false},
                                           AddressCase{"0.0.0.0", false}, AddressCase{"230.1.1.1", false},
                                           AddressCase{"224.0.0.0", false}, AddressCase{"255.255.255.255", false},
                                           AddressCase{"", false}, AddressCase{"1.2.3", false},
                                           AddressCase{"1.2.3.", false}, AddressCase{"1.2.3.256", false},
                                           AddressCase{"172.32.0.1", true}, AddressCase{"172.15.255.1", true},
                                           AddressCase{"127.0.0.2", true}, AddressCase{"223.255.255.254", true},
                                           AddressCase{"8.8.4.4", true}));

// A host that is an address checks the second choice and shows it in the field. Choosing the first
// choice clears and disables the field and enables Apply, and Ok then stores the default host.
TEST_F(AuthServerPage, AnAddressHostShowsTheSecondChoiceAndTheFirstChoiceRestoresTheDefaultHost) {
    openWithHost("203.0.113.9");
    EXPECT_TRUE(specific->isChecked());
    EXPECT_FALSE(builtIn->isChecked());
    EXPECT_TRUE(address->isEnabled());
    EXPECT_EQ(address->text(), "203.0.113.9");
    EXPECT_FALSE(applyEnabled());
    click(builtIn);
    EXPECT_FALSE(address->isEnabled());
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_TRUE(applyEnabled());
    pressOk();
    EXPECT_EQ(document->GetCenterHost(), kDefaultHost);
}

TEST_F(AuthServerPage, TheFirstChoiceOnABuiltInHostChangesNothing) {
    const std::string other(build::kCenterHosts[2]);
    openWithHost(other);
    EXPECT_TRUE(builtIn->isChecked());
    EXPECT_FALSE(address->isEnabled());
    click(specific);
    EXPECT_EQ(address->text(), "0.0.0.0");
    click(builtIn);
    EXPECT_FALSE(applyEnabled());
    pressOk();
    EXPECT_EQ(document->GetCenterHost(), other);
}

TEST_F(AuthServerPage, ARefusedAddressIsExplainedInARealMessageBox) {
    // With QtPrompt a real QMessageBox opens, and whenModal answers it with Ok. Afterwards the
    // page holding the address field is the current tab.
    QtPrompt boxes;
    sheetPrompt = &boxes;
    openWithHost(kDefaultHost);
    typeAddress("10.0.0.8");
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        EXPECT_EQ(box->windowTitle(), "Corvane Connection Wizard");
        click(box->button(QMessageBox::Ok));
    });
    pressOk();
    EXPECT_EQ(shown, "It is an invalid IP address for authentication server. Please check it and input again.");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->tabs()->currentWidget(), findControl<QWidget>(sheet.get(), COptAuthServer::kAddressId)->parentWidget());
    EXPECT_EQ(document->GetCenterHost(), kDefaultHost);
}

}  // namespace
}  // namespace corvane::testing
