// The connection page (retries) and the auto-start page.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "OptionsFixture.h"
#include "options/COptAutoStart.h"
#include "options/COptConnection.h"

namespace corvane::testing {
namespace {

// Tab indexes passed to open(); with kAllPages the connection page is the first tab and auto-start
// the second, the same order the sheet test expects in its captions.
constexpr int kConnectionPage = 0;
constexpr int kAutoStartPage = 1;
// Must match the default document text character for character, because load() searches for it and
// replaces it; a mismatch fails load()'s EXPECT and leaves the default retry element in place.
const std::string kRetry = "<retry enabled=\"false\" retry-limit=\"3\" alternative=\"false\" />";

// Only enabled and the limit vary; retry("true", 0) gives enabled="true" retry-limit="0" with
// alternative kept false.
std::string retry(const char* enabled, int limit) {
    return std::string("<retry enabled=\"") + enabled + "\" retry-limit=\"" + std::to_string(limit) +
           "\" alternative=\"false\" />";
}

// openWith loads the chosen retry values, opens every page with the connection tab in front, and
// keeps the check box and trackbar for the checks that follow.
class RetryPage : public SheetTest {
protected:
    void openWith(const char* enabled, int limit) {
        load({{kRetry, retry(enabled, limit)}});
        open(COptSheet::kAllPages, kConnectionPage);
        box = control<QCheckBox>(COptConnection::kRetryId);
        trackbar = control<QSlider>(COptConnection::kTrackbarId);
    }
    QCheckBox* box = nullptr;
    QSlider* trackbar = nullptr;
};

// Stored retry on with limit 0 is shown switched off: the box is unchecked and the trackbar and
// its three labels are disabled. Apply stays disabled, so this correction, made while painting,
// does not count as a change by the user.
TEST_F(RetryPage, StoredZeroWithRetryOnIsSwitchedOffByTheFirstPaintWithoutMarkingTheSheet) {
    openWith("true", 0);
    EXPECT_EQ(trackbar->value(), 0);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(trackbar->isEnabled());
    for (int id : {COptConnection::kCountLabelId, COptConnection::kMinLabelId, COptConnection::kMaxLabelId})
        EXPECT_FALSE(control(id)->isEnabled()) << id;
    EXPECT_FALSE(applyEnabled());
}

// Home moves the slider to its minimum of 0. The page then unchecks the box by itself, and OK
// stores both enabled false and limit 0 in the document and in the file.
TEST_F(RetryPage, MovingTheTrackbarToZeroSwitchesRetryOffAndOkStoresBoth) {
    openWith("true", 3);
    trackbar->setFocus();
    QTest::keyClick(trackbar, Qt::Key_Home);
    settle();
    EXPECT_EQ(trackbar->value(), 0);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(trackbar->isEnabled());
    pressOk();
    EXPECT_FALSE(document->GetRetryEnabled());
    EXPECT_EQ(document->GetRetryLimit(), 0);
    EXPECT_NE(ReadFile(file).find("enabled=\"false\" retry-limit=\"0\""), std::string::npos) << ReadFile(file);
}

// This is the reverse rule: checking the box while the limit is 0 raises the trackbar to 3. Apply
// then stores enabled true with limit 3 and disables itself again.
TEST_F(RetryPage, CheckingTheBoxAtZeroMovesTheTrackbarToThree) {
    openWith("false", 0);
    EXPECT_FALSE(trackbar->isEnabled());
    click(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(trackbar->isEnabled());
    EXPECT_EQ(trackbar->value(), 3);
    EXPECT_TRUE(applyEnabled());
    pressApply();
    EXPECT_TRUE(document->GetRetryEnabled());
    EXPECT_EQ(document->GetRetryLimit(), 3);
    EXPECT_FALSE(applyEnabled());
}

// The label is rebuilt from the slider value on each paint. Right arrow steps it from 3 to 4,
// which differs from the stored value and so enables Apply.
TEST_F(RetryPage, TheLabelShowsTheCountAfterEachPaint) {
    openWith("true", 3);
    auto* label = control<QLabel>(COptConnection::kCountLabelId);
    EXPECT_EQ(label->text(), QStringLiteral("The number of retries:3회"));
    EXPECT_FALSE(applyEnabled());  // the stored number: nothing differs
    QTest::keyClick(trackbar, Qt::Key_Right);
    settle();
    EXPECT_EQ(label->text(), QStringLiteral("The number of retries:4회"));
    EXPECT_TRUE(applyEnabled());
}

// savedUser decides whether the credentials element holds one user marked last or none. Autorun is
// always stored enabled with silent on, so the tests can see the page override silent.
class AutoStartPage : public SheetTest {
protected:
    void openWith(bool savedUser) {
        const std::string users =
            savedUser ? "<credencials save=\"true\"><credencial username=\"kim\" password=\"\" "
                        "expires=\"2030-01-01\" last=\"true\"/></credencials>"
                      : "<credencials save=\"true\"/>";
        load({{"<credencials save=\"true\"/>", users},
              {"<autorun enabled=\"true\" silent=\"false\" />", "<autorun enabled=\"true\" silent=\"true\" />"}});
        open(COptSheet::kAllPages, kAutoStartPage);
        autorun = control<QCheckBox>(COptAutoStart::kAutorunId);
        silent = control<QCheckBox>(COptAutoStart::kSilentId);
    }
    QCheckBox* autorun = nullptr;
    QCheckBox* silent = nullptr;
};

// With no saved user, silent connection cannot be offered. The box shows unchecked and disabled
// despite the stored true, and OK writes silent false.
TEST_F(AutoStartPage, WithoutASavedUserSilentConnectionIsOffAndOkStoresItOff) {
    openWith(false);
    EXPECT_TRUE(autorun->isChecked());
    EXPECT_FALSE(silent->isChecked());
    EXPECT_FALSE(silent->isEnabled());
    EXPECT_FALSE(control(COptAutoStart::kSilentTextId)->isEnabled());
    pressOk();
    EXPECT_FALSE(document->GetAutorunSilent());
    EXPECT_NE(ReadFile(file).find("silent=\"false\""), std::string::npos);
}

// The autostart entry must already exist when the page opens with autorun on. Apply removes it at
// once, and the Cancel that follows cannot restore it because Apply already stored autorun and
// silent off.
TEST_F(AutoStartPage, WithASavedUserSilentFollowsStartWithTheSessionAndApplyRemovesTheEntryAtOnce) {
    openWith(true);
    ASSERT_TRUE(fs::exists(autostartEntry));
    EXPECT_TRUE(silent->isChecked());
    EXPECT_TRUE(silent->isEnabled());
    EXPECT_NE(control<QLabel>(COptAutoStart::kSilentTextId)->text().indexOf("This option runs as follows"), -1);

    click(autorun);
    EXPECT_FALSE(silent->isChecked());
    EXPECT_FALSE(silent->isEnabled());
    pressApply();
    EXPECT_FALSE(fs::exists(autostartEntry));
    pressCancel();
    EXPECT_FALSE(fs::exists(autostartEntry));
    EXPECT_FALSE(document->GetAutorunEnabled());
    EXPECT_FALSE(document->GetAutorunSilent());

    // Switched on again, silent connection is offered again.
    open(COptSheet::kAllPages, kAutoStartPage);
    // open() replaced the sheet, so the pointers held from the old one refer to destroyed widgets
    // and must be looked up again.
    autorun = control<QCheckBox>(COptAutoStart::kAutorunId);
    silent = control<QCheckBox>(COptAutoStart::kSilentId);
    // Turning autorun back on enables the silent box again; checking it and pressing OK recreate
    // the autostart entry.
    click(autorun);
    EXPECT_TRUE(silent->isEnabled());
    click(silent);
    pressOk();
    EXPECT_TRUE(fs::exists(autostartEntry));
    EXPECT_TRUE(document->GetAutorunSilent());
}

}  // namespace
}  // namespace corvane::testing
