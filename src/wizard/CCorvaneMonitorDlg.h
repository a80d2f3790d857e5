// The "Connection State" window: the server, the moment of connection, the expiry date, the
// time connected and the bytes and frames each way, refreshed every second while it is
// shown, with a graph of the last minute's traffic. It hides itself once the connection's
// statistics can no longer be read. Disconnect ends the program, Restart goes back to the
// login page; both through the wizard, after hiding.
#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

#include "dialer/RasTypes.h"

class QLabel;
class QPushButton;
class QTimer;

namespace corvane {

class CCorvaneNetWizardSheet;
class TrafficGraph;

// Control ids.
inline constexpr int IDC_MONITOR_SERVER = 1082;
inline constexpr int IDC_MONITOR_CONNECT_TIME = 1083;
inline constexpr int IDC_MONITOR_DURATION = 1084;
inline constexpr int IDC_MONITOR_EXPIRY = 1085;
inline constexpr int IDC_MONITOR_BYTES_SENT = 1087;
inline constexpr int IDC_MONITOR_BYTES_RECEIVED = 1088;
inline constexpr int IDC_MONITOR_FRAMES_SENT = 1089;
inline constexpr int IDC_MONITOR_FRAMES_RECEIVED = 1090;
inline constexpr int IDC_MONITOR_DISCONNECT = 1071;
inline constexpr int IDC_MONITOR_RESTART = 1073;
inline constexpr int IDC_MONITOR_OK = 1;
inline constexpr int IDC_MONITOR_GRAPH = 1091;
inline constexpr int TIMER_MONITOR = 1010;

// The locale whose number and date forms go with the language of the texts.
QLocale textLocale();

class CCorvaneMonitorDlg : public QDialog {
public:
    CCorvaneMonitorDlg(CCorvaneNetWizardSheet& sheet, QWidget* parent);

    // What the owner sets before each showing: the dialer's connection, the current
    // server's display name, the moment of connection and the subscription's expiry date.
    void takeConnectionFromWizard();
    void setConnection(RasConnHandle connection) { connection_ = connection; }
    void setTexts(const QString& server, const QString& connectTime, const QString& expiry);

    // Reads the statistics into the controls; hides the window and stops the timer when
    // they cannot be read.
    void refresh();
    bool isRefreshing() const;
    TrafficGraph& graph() { return *graph_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stopTimer();
    void onDisconnect(bool exit);

    CCorvaneNetWizardSheet& sheet_;
    RasConnHandle connection_ = 0;
    QString server_;
    QString connectTime_;
    QString expiry_;
    QTimer* timer_ = nullptr;
    QLabel* serverLabel_ = nullptr;
    QLabel* connectTimeLabel_ = nullptr;
    QLabel* expiryLabel_ = nullptr;
    QLabel* duration_ = nullptr;
    QLabel* bytesReceived_ = nullptr;
    QLabel* bytesSent_ = nullptr;
    QLabel* framesReceived_ = nullptr;
    QLabel* framesSent_ = nullptr;
    TrafficGraph* graph_ = nullptr;
    // The counters of the previous refresh, for the graph's per-second values.
    std::optional<RasStatistics> previous_;
};

}  // namespace corvane
