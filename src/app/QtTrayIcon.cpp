/*
 * Puts the tray icon on QSystemTrayIcon. Tray state numbers become icon resources, activations are
 * passed to notifyClick as Click values, and messages use the icon's current image.
 */
#include "app/QtTrayIcon.h"

#include "wizard/MainWindowLink.h"

namespace corvane {

QIcon trayIconImage(int icon) {
    switch (icon) {
    case IDI_TRAY_DISCONNECTED: return QIcon(QStringLiteral(":/icons/tray-disconnected.svg"));
    case IDI_TRAY_CONNECTING: return QIcon(QStringLiteral(":/icons/tray-connecting.svg"));
    case IDI_TRAY_CONNECTED: return QIcon(QStringLiteral(":/icons/tray-connected.svg"));
    default: return QIcon(QStringLiteral(":/icons/varnexcw.svg"));
    }
}

QtTrayIcon::QtTrayIcon() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::DoubleClick: notifyClick(Click::Double); break;
        case QSystemTrayIcon::Trigger: notifyClick(Click::Left); break;
        case QSystemTrayIcon::Context: notifyClick(Click::Right); break;
        // Middle clicks and unknown activations are ignored.
        default: break;
        }
    });
}

bool QtTrayIcon::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTrayIcon::show(int icon, const QString& tip) {
    // The image and tip are set before the icon appears, so it first shows with them.
    change(icon, tip);
    icon_.show();
}

void QtTrayIcon::change(int icon, const QString& tip) {
    // Changes the image and tip without showing a hidden icon; a 200-character tip keeps its first
    // 127 characters.
    icon_.setIcon(trayIconImage(icon));
    // The desktop shows at most 127 characters of a tip.
    icon_.setToolTip(tip.left(127));
}

void QtTrayIcon::hide() { icon_.hide(); }

bool QtTrayIcon::supportsMessages() const { return QSystemTrayIcon::supportsMessages(); }

void QtTrayIcon::showMessage(const QString& title, const QString& text) {
    // The message carries whatever image the icon shows now.
    icon_.showMessage(title, text, icon_.icon());
}

}  // namespace corvane
