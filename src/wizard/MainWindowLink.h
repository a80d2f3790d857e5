// What the wizard asks of the main window that carries it: the tray icon, showing and
// hiding, the end of a requested hang-up and of the program.
#pragma once

#include "base/MessageTarget.h"

namespace corvane {

// Tray icon resources and their tips.
inline constexpr int IDI_TRAY_DISCONNECTED = 161;
inline constexpr int IDI_TRAY_CONNECTING = 162;
inline constexpr int IDI_TRAY_CONNECTED = 163;
inline constexpr unsigned IDS_TIP_CONNECTED = 2007;
inline constexpr unsigned IDS_TIP_CONNECTING = 2008;
inline constexpr unsigned IDS_TIP_DISCONNECTED = 2009;

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // Into the tray: adds the icon (state from the dialer) and hides the window; nothing
    // when the icon exists.
    virtual void addTrayIcon() = 0;
    // Changes the existing icon and tip (icon 0: the program icon).
    virtual void setTrayIcon(int icon, unsigned tipTextId) = 0;
    virtual void removeTrayIcon() = 0;
    virtual bool trayIconShown() const = 0;
    // removeTrayIcon, then shows the window.
    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;
    // Where the dialer reports the end of a hang-up requested by the wizard.
    virtual MessageTarget* hangUpTarget() = 0;
    // Ends the program's event loop.
    virtual void postQuit() = 0;
    // Places the window after a web page was opened (bottom-right corner of the screen).
    virtual void placeAfterWebPage() = 0;
    // A desktop notification with the text `textId`, shown only while the window waits in
    // the tray and the desktop shows notifications.
    virtual void notifyFromTray(unsigned textId) = 0;
};

}  // namespace corvane
