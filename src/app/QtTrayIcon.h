// The tray icon on the desktop's status-icon facility (QSystemTrayIcon).
#pragma once

#include <QSystemTrayIcon>

#include "app/TrayIcon.h"

namespace corvane {

// The icon resource of a tray state (161, 162, 163; anything else: the program icon).
QIcon trayIconImage(int icon);

class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon();
    bool isAvailable() const override;
    void show(int icon, const QString& tip) override;
    void change(int icon, const QString& tip) override;
    void hide() override;
    bool supportsMessages() const override;
    void showMessage(const QString& title, const QString& text) override;

private:
    QSystemTrayIcon icon_;
};

}  // namespace corvane
