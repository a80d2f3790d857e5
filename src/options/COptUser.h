// The user page: whether credentials are saved, and the saved user names with their expiry
// dates, which can be deleted one by one or all at once.
#pragma once

#include <string>
#include <vector>

#include "options/COptPage.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace corvane {

class COptUser final : public COptPage {
public:
    static constexpr int kSaveId = 1039;
    static constexpr int kListId = 1063;
    static constexpr int kDeleteId = 1060;
    static constexpr int kDeleteAllId = 1062;

    explicit COptUser(ConfigDocument& config);

protected:
    void refresh() override;
    bool differs() override;
    bool write() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deleteSelected();
    void deleteAll();
    void updateDeleteButtons();

    QCheckBox* save_;
    QTreeWidget* list_;
    QPushButton* delete_;
    QPushButton* deleteAll_;
    std::vector<std::string> loadedNames_;
};

// The long local date of `time` in the user's language ("%#x" of the platform).
std::string longLocalDate(int64_t time);

}  // namespace corvane
