// A tray icon that records what the desktop would show, and clicks on demand.
#pragma once

#include <string>
#include <vector>

#include "app/TrayIcon.h"

namespace corvane::testing {

class RecordingTrayIcon final : public TrayIcon {
public:
    bool available = true;
    bool shown = false;
    int icon = 0;
    QString tip;
    std::vector<std::string> calls;  // "show 161", "change 162", "hide"

    bool isAvailable() const override { return available; }
    void show(int newIcon, const QString& newTip) override {
        calls.push_back("show " + std::to_string(newIcon));
        shown = true;
        icon = newIcon;
        tip = newTip;
    }
    void change(int newIcon, const QString& newTip) override {
        calls.push_back("change " + std::to_string(newIcon));
        icon = newIcon;
        tip = newTip;
    }
    void hide() override {
        calls.push_back("hide");
        shown = false;
    }
    bool messages = true;
    std::vector<std::string> shownMessages;  // the texts of the notifications
    bool supportsMessages() const override { return messages; }
    void showMessage(const QString&, const QString& text) override { shownMessages.push_back(text.toStdString()); }
    void click(Click click) const { notifyClick(click); }
};

}  // namespace corvane::testing
