// The login page: the user picks or types a user name and password and presses Connect;
// the page sends them to the center through the sheet and acts on the center's answer.
#pragma once

#include <string>

#include "center/SessionClearer.h"
#include "gui/WaitCursor.h"
#include "wizard/WizardPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

class CCorvaneNetWizardSheet;

// Control ids.
inline constexpr int IDC_BANNER = 1011;
inline constexpr int IDC_USERNAME = 1001;
inline constexpr int IDC_PASSWORD = 1038;
inline constexpr int IDC_SAVE_CREDENTIALS = 1044;
inline constexpr int IDC_SETTING = 1081;

class CCorvaneStartConnection : public WizardPage {
public:
    explicit CCorvaneStartConnection(CCorvaneNetWizardSheet& sheet);

    void onInitDialog() override;
    bool onSetActive() override;
    bool onKillActive() override;
    int onWizardNext() override;
    void onCancel() override;
    void onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // Fills the user names from the saved credentials and selects the last used one.
    void fillUserNames();
    // Connect is enabled only with both fields filled and no request running.
    void updateConnectState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectWithFields();
    void onUserNameChanged(const QString& name);
    void onSetting();
    void onAuthResult(uintptr_t accepted, intptr_t code);
    void onAccepted();
    void onAlreadyConnected();
    void onRefused();
    void onClearResult(uintptr_t cleared, intptr_t code);
    void startClearing();
    void cancelWizard();
    std::string userName() const;
    std::string password() const;

    CCorvaneNetWizardSheet& sheet_;
    SessionClearer clearer_;
    QComboBox* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* save_ = nullptr;
    QPushButton* setting_ = nullptr;
    QString initialNextText_;
    WaitCursor waitCursor_;
};

}  // namespace corvane
