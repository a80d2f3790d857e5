// The host dialog: adds or changes one route item. Leaving the host field looks the host up;
// only the net masks that fit every address of the host are offered.
#pragma once

#include <QDialog>

#include "routing/RouteItem.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace corvane {

class CTabEdit;
class MessageRelay;
class Prompt;

class CRouteItem final : public QDialog {
public:
    static constexpr int kHostId = 1024;
    static constexpr int kNetworkId = 1043;
    static constexpr int kMaskId = 1023;
    static constexpr int kDestLabelId = 1080;
    static constexpr int kDestId = 1081;
    static constexpr int kFoundLabelId = 1077;
    static constexpr int kAddressesId = 1079;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    // Adds an item when `modified` is null, otherwise changes a copy of it.
    CRouteItem(Prompt& prompt, const RouteItem* modified, QWidget* parent = nullptr);
    // Stops watching the application's focus before the dialog's own teardown hides it.
    ~CRouteItem() override;

    const RouteItem& editedItem() const { return edited_; }

private:
    QMetaObject::Connection focusWatch_;
    void showItem();
    // The single-host choice, then every further choice that fits `item`.
    void fillMasks(RouteItem& item);
    void selectMask(const std::string& mask);
    void updateOk();
    // The host field lost the focus to `now`.
    void focusLeftHost(QWidget* now);
    void checkHost();
    void okClicked();
    void networkClicked();
    void maskChosen();

    Prompt& prompt_;
    RouteItem start_;
    RouteItem edited_;
    bool modifying_;

    CTabEdit* host_;
    QCheckBox* network_;
    QComboBox* masks_;
    QLabel* destLabel_;
    QLabel* dest_;
    QLabel* foundLabel_;
    QListWidget* addresses_;
    QPushButton* ok_;
    QPushButton* cancel_;
    MessageRelay* relay_;
};

}  // namespace corvane
