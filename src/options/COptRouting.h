// The routing page: route use on or off, and the route items, added and changed through the
// host dialog. Saving tells the sheet that routes changed, so they are applied again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/COptPage.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace corvane {

class Prompt;
class RouteItem;

class COptRouting final : public COptPage {
public:
    static constexpr int kUseId = 1002;
    static constexpr int kListId = 1026;
    static constexpr int kAddId = 1051;
    static constexpr int kModifyId = 1052;
    static constexpr int kDeleteId = 1053;

    COptRouting(ConfigDocument& config, Prompt& prompt);
    ~COptRouting() override;

    // Route items were saved since the sheet opened.
    bool routesChanged() const { return routesChanged_; }

protected:
    void refresh() override;
    bool differs() override;
    bool write() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendRow(const RouteItem& item);
    void writeRow(int row);
    void removeRow(int row);
    void updateButtons();
    void useClicked();
    void addClicked();
    void modifyClicked();
    void deleteClicked();

    Prompt& prompt_;
    QCheckBox* use_;
    QTreeWidget* list_;
    QPushButton* add_;
    QPushButton* modify_;
    QPushButton* delete_;
    std::vector<std::unique_ptr<RouteItem>> items_;  // one per row, in row order
    std::vector<std::string> deletedNames_;          // removed since the last save
    int listedAtLoad_ = 0;
    bool routesChanged_ = false;
};

}  // namespace corvane
