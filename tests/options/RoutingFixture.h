// The routing page with stored route items, and the host dialog it opens.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "OptionsFixture.h"
#include "options/COptRouting.h"
#include "options/CRouteItem.h"
#include "support/ModalAnswer.h"

namespace corvane::testing {

// The names every lookup of the test program sees (a private /etc/hosts).
inline constexpr const char* kTestHosts =
    "10.1.1.1 one.test\n"
    "10.0.0.1 split.test\n10.0.1.1 split.test\n"
    "10.20.0.1 far.test\n10.21.0.1 far.test\n"
    "10.30.0.5 web.test\n";

inline std::string routeItem(const std::string& host, const std::string& mask = "255.255.255.255",
                             const std::string& dest = "") {
    return "<routeitem hostname=\"" + host + "\" netmask=\"" + mask + "\" dest-addr=\"" +
           (dest.empty() ? host : dest) + "\"/>";
}

// Collects every entry text of the combo in order, so a whole list can be compared in one
// expectation.
inline QStringList comboTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

// Collects every row text of a list widget in order, for the same kind of whole-list comparison.
inline QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// Types `host` into the dialog's host field and presses Enter, as a person would.
inline void enterHost(CRouteItem* dialog, const QString& host) {
    EXPECT_TRUE(dialog->isActiveWindow());
    auto* field = findControl<QLineEdit>(dialog, CRouteItem::kHostId);
    field->setFocus();
    // Select all followed by Delete empties the field first, so the typed host replaces any old
    // text instead of being appended to it.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, host);
    QTest::keyClick(field, Qt::Key_Return);
    // Lets the lookup finish and any resulting message box be recorded before the caller inspects
    // the dialog.
    SheetTest::settle();
}

// Opens a sheet with only the routing page. The empty route element of the default document is
// replaced by the given use flag and items.
class RoutingPage : public SheetTest {
protected:
    void openWithRoutes(const std::string& use, const std::string& items) {
        load({{"<route use=\"false\"/>", "<route use=\"" + use + "\">" + items + "</route>"}});
        open(COptSheet::kRoutingPage);
        list = control<QTreeWidget>(COptRouting::kListId);
    }
    // Returns the four column texts of a row; the tests expect host, mask, destination and then
    // "1".
    QStringList row(int index) const {
        QStringList texts;
        for (int column = 0; column < 4; ++column) texts << list->topLevelItem(index)->text(column);
        return texts;
    }
    QStringList hosts() const {
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
        return names;
    }
    // Selects a row by clicking the centre of its rectangle in the viewport, the way a person
    // would.
    void selectRow(int index) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(index)).center());
        settle();
    }
    // Returns the host names as stored, which can differ from the rows shown: items that no longer
    // resolve are hidden from the list but kept.
    std::vector<std::string> storedHosts() {
        std::vector<std::string> names;
        for (int i = 0; i < document->GetRouteItemCount(); ++i) names.push_back(document->GetRouteItem(i)->hostName());
        return names;
    }

    QTreeWidget* list = nullptr;
};

}  // namespace corvane::testing
