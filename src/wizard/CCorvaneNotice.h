// The notices page: what the center said at log-in, shown once the connection is up: the
// center's message, the previous log-in, the connected server and the notices (the expiry
// notice first when the subscription ends within a week). OK sends the wizard to the tray;
// Cancel, relabelled Disconnect, ends it.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "center/CenterNote.h"
#include "wizard/WizardPage.h"

class QLabel;
class QListWidget;

namespace corvane {

class CCorvaneNetWizardSheet;
class CNoteListBox;

// Control ids.
inline constexpr int IDC_NOTICE_MESSAGE = 1051;
inline constexpr int IDC_NOTICE_LAST_LOGIN = 1052;
inline constexpr int IDC_NOTICE_SERVER = 1054;
inline constexpr int IDC_NOTICE_LIST = 1031;

class CCorvaneNotice : public WizardPage {
public:
    explicit CCorvaneNotice(CCorvaneNetWizardSheet& sheet);
    ~CCorvaneNotice() override;

    bool onSetActive() override;
    bool onKillActive() override;
    int onWizardNext() override;
    void onCancel() override;

    QListWidget& noticeList() { return *list_; }
    const std::vector<std::unique_ptr<CenterNote>>& notes() const { return notes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void append(std::unique_ptr<CenterNote> note);
    void clearNotes();
    void onDoubleClick(const QPoint& position);

    CCorvaneNetWizardSheet& sheet_;
    QString savedCancelText_;
    QListWidget* list_ = nullptr;
    CNoteListBox* delegate_ = nullptr;
    std::vector<std::unique_ptr<CenterNote>> notes_;
    QLabel* message_ = nullptr;
    QLabel* lastLogin_ = nullptr;
    QLabel* server_ = nullptr;
};

}  // namespace corvane
