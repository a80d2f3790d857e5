// The notification-area icon. The program uses the desktop's status icon; tests record
// what would be shown.
#pragma once

#include <QString>

#include <functional>

namespace corvane {

class TrayIcon {
public:
    enum class Click { Left, Right, Double };

    virtual ~TrayIcon() = default;
    // Whether the desktop shows status icons at all.
    virtual bool isAvailable() const = 0;
    virtual void show(int icon, const QString& tip) = 0;
    virtual void change(int icon, const QString& tip) = 0;
    virtual void hide() = 0;
    // Whether the desktop shows notifications from status icons.
    virtual bool supportsMessages() const = 0;
    // A desktop notification from the icon.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // Called when the user clicks the icon.
    void setClickHandler(std::function<void(Click)> handler) { clicked_ = std::move(handler); }

protected:
    void notifyClick(Click click) const {
        if (clicked_) clicked_(click);
    }

private:
    std::function<void(Click)> clicked_;
};

}  // namespace corvane
