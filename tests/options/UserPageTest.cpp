// The user page: the saved users with their expiry dates, deleting some or all of them.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "OptionsFixture.h"
#include "options/COptUser.h"

namespace corvane::testing {
namespace {

constexpr int kUserPage = 2;  // after the connection and auto-start pages

// Builds one saved user with an empty password and last false; expires can be given to test a date
// that cannot be read.
std::string credential(const std::string& name, const std::string& expires = "2030-06-15") {
    return "<credencial username=\"" + name + "\" password=\"\" expires=\"" + expires + "\" last=\"false\"/>";
}

// The list rows are compared with what the document stores, which changes only on OK or Apply.
class UserPage : public SheetTest {
protected:
    // Saved users a, b and c, and the page showing them.
    void openWithThreeUsers() {
        load({{"<credencials save=\"true\"/>",
               "<credencials save=\"true\">" + credential("a") + credential("b") + credential("c") + "</credencials>"}});
        open(COptSheet::kAllPages, kUserPage);
        list = control<QTreeWidget>(COptUser::kListId);
    }
    QStringList rows() const {
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
        return names;
    }
    // ListSavedUsers fills both the names and last; only the names are kept here.
    std::vector<std::string> savedUsers() {
        std::vector<std::string> users;
        int last = 0;
        document->ListSavedUsers(users, last);
        return users;
    }
    // The first click selects a single row, and each later click holds Control to add its row to
    // the selection.
    void selectRows(std::initializer_list<int> indexes) {
        bool first = true;
        for (int i : indexes) {
            const QRect rect = list->visualItemRect(list->topLevelItem(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              rect.center());
            first = false;
        }
        settle();
    }

    QTreeWidget* list = nullptr;
};

// An expiry with month 13 cannot be read as a date, so its column is left empty while the name is
// still listed. Delete needs a selection; Delete All needs only rows.
TEST_F(UserPage, ListsNamesWithExpiryAndAnUnreadableExpiryEmpty) {
    load({{"<credencials save=\"true\"/>",
           "<credencials save=\"true\">" + credential("kim") + credential("lee", "2030-13-01") + "</credencials>"}});
    open(COptSheet::kAllPages, kUserPage);
    auto* users = control<QTreeWidget>(COptUser::kListId);
    ASSERT_EQ(users->topLevelItemCount(), 2);
    EXPECT_EQ(users->headerItem()->text(0), "Username");
    EXPECT_EQ(users->headerItem()->text(1), "Expiring date");
    EXPECT_EQ(users->topLevelItem(0)->text(0), "kim");
    EXPECT_EQ(users->topLevelItem(0)->text(1), "June 15, 2030");
    EXPECT_EQ(users->topLevelItem(1)->text(0), "lee");
    EXPECT_EQ(users->topLevelItem(1)->text(1), "");
    EXPECT_FALSE(control(COptUser::kDeleteId)->isEnabled());
    EXPECT_TRUE(control(COptUser::kDeleteAllId)->isEnabled());
}

// Both save settings run in one test; each load() and open() replaces the previous configuration
// and sheet.
TEST_F(UserPage, WithoutUsersBothDeleteButtonsAreOffAndTheSaveBoxFollowsTheSetting) {
    for (const char* save : {"true", "false"}) {
        load({{"<credencials save=\"true\"/>", std::string("<credencials save=\"") + save + "\"/>"}});
        open(COptSheet::kAllPages, kUserPage);
        EXPECT_EQ(control<QTreeWidget>(COptUser::kListId)->topLevelItemCount(), 0);
        EXPECT_FALSE(control(COptUser::kDeleteId)->isEnabled());
        EXPECT_FALSE(control(COptUser::kDeleteAllId)->isEnabled());
        EXPECT_EQ(control<QCheckBox>(COptUser::kSaveId)->isChecked(), std::string(save) == "true");
    }
}

// Rows 0 and 2 are selected, so a and c are removed and b remains. Selecting alone does not enable
// Apply, and the document keeps all three users until OK.
TEST_F(UserPage, DeletingTwoSelectedRowsAndOkDeletesExactlyThoseAndWritesTheFile) {
    openWithThreeUsers();
    selectRows({0, 2});
    EXPECT_TRUE(control(COptUser::kDeleteId)->isEnabled());
    EXPECT_FALSE(applyEnabled());
    click(control(COptUser::kDeleteId));
    EXPECT_EQ(rows(), QStringList{"b"});
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(savedUsers().size(), 3u);  // not before OK

    pressOk();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(savedUsers(), std::vector<std::string>{"b"});
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved.find("username=\"a\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("username=\"b\""), std::string::npos) << saved;
}

// The Delete key with row 1 selected removes b, and Apply then stores the remaining a and c.
TEST_F(UserPage, DeleteKeyInTheListActsLikeTheDeleteButton) {
    openWithThreeUsers();
    selectRows({1});
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(rows(), (QStringList{"a", "c"}));
    pressApply();
    EXPECT_EQ(savedUsers(), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(applyEnabled());
}

// Delete All only empties the list on screen; Cancel writes nothing, so all three users remain
// stored.
TEST_F(UserPage, CancelAfterDeletingKeepsEveryCredential) {
    openWithThreeUsers();
    click(control(COptUser::kDeleteAllId));
    EXPECT_TRUE(rows().isEmpty());
    pressCancel();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(savedUsers(), (std::vector<std::string>{"a", "b", "c"}));
}

// After Apply the page reloads from the now empty document, which disables Delete All. OK then
// writes the credentials element as an empty self-closing tag.
TEST_F(UserPage, DeleteAllAndApplyEmptiesTheCredentialsElement) {
    openWithThreeUsers();
    click(control(COptUser::kDeleteAllId));
    pressApply();
    EXPECT_TRUE(savedUsers().empty());
    EXPECT_FALSE(control(COptUser::kDeleteAllId)->isEnabled());  // the refresh after Apply
    pressOk();
    EXPECT_NE(ReadFile(file).find("<credencials save=\"true\"/>"), std::string::npos) << ReadFile(file);
}

TEST_F(UserPage, UncheckingSaveAndOkStoresItAndKeepsTheCredentials) {
    openWithThreeUsers();
    // A click on the box's text, as on any check box.
    QLabel* text = nullptr;
    // The label whose buddy is the save box is the box's text, and clicking it must toggle the
    // box.
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->buddy() == control(COptUser::kSaveId)) text = label;
    ASSERT_NE(text, nullptr);
    click(text);
    EXPECT_FALSE(control<QCheckBox>(COptUser::kSaveId)->isChecked());
    EXPECT_TRUE(applyEnabled());
    pressOk();
    EXPECT_FALSE(document->GetCredentialSave());
    // Unchecking save changes only the setting; the three stored users are kept.
    EXPECT_EQ(savedUsers().size(), 3u);
    EXPECT_NE(ReadFile(file).find("save=\"false\""), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
