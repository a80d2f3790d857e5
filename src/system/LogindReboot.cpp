/*
 * Implements the reboot steps over D-Bus against logind's Manager object. openSession must come
 * first: it creates the Bus holder, and the other steps return false without a connected one.
 * enablePrivilege only asks CanReboot, requestReboot calls Reboot, and the Bus destructor closes a
 * private connection when the object goes.
 */
#include "system/LogindReboot.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QString>

#include <atomic>

namespace corvane {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";

// Qt keys connections by name, so each private connection gets its own name from an atomic
// counter, and two instances get separate connections.
QString uniqueConnectionName() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("corvane-reboot-%1").arg(counter.fetch_add(1));
}

}  // namespace

struct LogindReboot::Bus {
    explicit Bus(QDBusConnection c) : connection(std::move(c)) {}
    // Only a private connection, marked by a non-empty name, is disconnected; the shared system
    // bus is left open.
    ~Bus() {
        if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
    }
    QDBusConnection connection;
    QString name;  // set for a private connection that we must close
};

LogindReboot::LogindReboot(std::string busAddress) : busAddress_(std::move(busAddress)) {}

LogindReboot::~LogindReboot() = default;

bool LogindReboot::openSession() {
    if (busAddress_.empty()) {
        bus_ = std::make_unique<Bus>(QDBusConnection::systemBus());
    } else {
        const QString name = uniqueConnectionName();
        bus_ = std::make_unique<Bus>(
            QDBusConnection::connectToBus(QString::fromStdString(busAddress_), name));
        bus_->name = name;
    }
    return bus_->connection.isConnected();
}

bool LogindReboot::enablePrivilege() {
    if (!bus_ || !bus_->connection.isConnected()) return false;
    QDBusInterface manager(kService, kPath, kInterface, bus_->connection);
    QDBusReply<QString> answer = manager.call(QStringLiteral("CanReboot"));
    // "challenge" counts too, because polkit may still ask the user when Reboot is called
    // interactively.
    return answer.isValid() && (answer.value() == u"yes" || answer.value() == u"challenge");
}

bool LogindReboot::requestReboot() {
    if (!bus_ || !bus_->connection.isConnected()) return false;
    QDBusInterface manager(kService, kPath, kInterface, bus_->connection);
    QDBusReply<void> answer = manager.call(QStringLiteral("Reboot"), true);
    return answer.isValid();
}

bool LogindReboot::disablePrivilege() { return true; }

}  // namespace corvane
