// The main window: carries the wizard sheet, owns the tray icon with its menu, and finishes
// the hang-ups the wizard requests (Disconnect, Exit).
#pragma once

#include <QWidget>

#include <functional>
#include <mutex>

#include "app/TrayIcon.h"
#include "app/TrayRules.h"
#include "gui/MessageRelay.h"
#include "wizard/MainWindowLink.h"
#include "wizard/WizardServices.h"

class QMenu;
class QAction;

namespace corvane {

class CCorvaneNetWizardSheet;
class CCorvaneMonitorDlg;

class CKestoDlg final : public QWidget, public MainWindowLink {
public:
    // Creates the sheet, which loads the configuration: check configurationLoaded().
    CKestoDlg(WizardServices services, TrayIcon& tray, QWidget* parent = nullptr);
    ~CKestoDlg() override;

    bool configurationLoaded() const;
    // The first appearance: with the silent auto-run setting into the tray with an automatic
    // login on the last used credential, otherwise shown.
    void start();
    CCorvaneNetWizardSheet& sheet() { return *sheet_; }

    // MainWindowLink.
    void addTrayIcon() override;
    void setTrayIcon(int icon, unsigned tipTextId) override;
    void removeTrayIcon() override;
    bool trayIconShown() const override { return trayIconShown_; }
    void showMainWindow() override;
    void hideMainWindow() override;
    MessageTarget* hangUpTarget() override { return &relay_; }
    void postQuit() override;
    void placeAfterWebPage() override;
    void notifyFromTray(unsigned textId) override;

    // The tray menu, enabled for the dialer's present situation.
    QMenu& trayMenu();
    void updateTrayMenu();
    // Carries out a tray menu command.
    void runCommand(int command);
    DialerSituation dialerSituation();

    // What ends the event loop (tests replace it).
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
    // The connection monitor, once View Network State has created it.
    CCorvaneMonitorDlg* monitor() { return monitor_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The tray menu also opens over the window, so a desktop without a tray reaches it too.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onTrayClick(TrayIcon::Click click);
    void onDialerMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    void openOptions(int pageMask);
    void showAbout();
    void openMonitor();

    TrayIcon& tray_;
    MessageRelay relay_;
    CCorvaneNetWizardSheet* sheet_ = nullptr;
    QMenu* menu_ = nullptr;
    std::mutex trayLock_;  // every change of the tray icon is made whole
    bool trayIconShown_ = false;
    std::function<void()> quit_;
    CCorvaneMonitorDlg* monitor_ = nullptr;
};

}  // namespace corvane
