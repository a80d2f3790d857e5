// The logind restart request against a stand-in login manager on a private message bus
// started by the test; nothing ever reaches the real system bus.
#include "system/LogindReboot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Strings.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A private dbus-daemon on a socket in a temporary folder; stopped by its pid.
class PrivateBus {
public:
    // Makes a unique folder, then forks dbus-daemon listening on a socket in it; any failure
    // leaves the address empty, which each test's SetUp rejects.
    PrivateBus() {
        std::string pattern = (fs::temp_directory_path() / "corvane-bus-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        // In the child, stdout becomes the pipe's write end, so --print-address sends the bus
        // address to the parent; 127 is the exit status when dbus-daemon cannot be run.
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const std::string listen = "--address=unix:path=" + folder_ + "/bus";
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address",
                   listen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes its copy of the write end, so fgets sees end of file instead of
        // waiting forever if the daemon dies before printing.
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[512] = {};
        if (in && fgets(line, sizeof line, in)) {
            // The first printed line is the address; its trailing newline is stripped before it is
            // handed to the bus connection.
            address_ = line;
            while (!address_.empty() && address_.back() == '\n') address_.pop_back();
        }
        if (in) fclose(in);
    }
    // SIGTERM then waitpid, so the daemon is reaped before its socket folder is removed; pid_
    // stays -1 when no child was started, and then nothing is killed.
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string folder_;
    std::string address_;
};

// The parts of org.freedesktop.login1.Manager that the restart uses.
class FakeLoginManager : public QDBusVirtualObject {
public:
    // Atomics because the service thread writes them while the test thread reads them.
    std::atomic<int> reboots{0};
    std::atomic<bool> interactive{false};
    // The answer to CanReboot; the tests use yes, challenge and no.
    QString canReboot = QStringLiteral("yes");

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Other interfaces, other members, and a Reboot whose arguments are not a single boolean
        // are all left unhandled.
        if (message.interface() != u"org.freedesktop.login1.Manager") return false;
        if (message.member() == u"CanReboot") {
            connection.send(message.createReply(canReboot));
            return true;
        }
        if (message.member() == u"Reboot" && message.signature() == u"b") {
            // The flag and the count are set before the reply is sent, so they are already in
            // place when the caller's call returns.
            interactive = message.arguments().value(0).toBool();
            ++reboots;
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
};

// Serves the fake manager from its own thread while the test blocks in calls.
class LoginService {
public:
    // The manager gets its CanReboot answer before it is registered, so no call sees the default;
    // ok_ holds only if connecting, claiming the well-known name and registering the object path
    // all succeed.
    LoginService(const std::string& address, QString canReboot) {
        thread_.start();
        manager_ = new FakeLoginManager;
        manager_->canReboot = std::move(canReboot);
        manager_->moveToThread(&thread_);
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), "login-service");
        ok_ = bus.isConnected() && bus.registerService("org.freedesktop.login1") &&
              bus.registerVirtualObject("/org/freedesktop/login1", manager_);
    }
    // Disconnects first so no further message reaches the manager; its deletion is posted to the
    // service thread, which is then stopped and joined.
    ~LoginService() {
        QDBusConnection::disconnectFromBus("login-service");
        manager_->deleteLater();
        thread_.quit();
        thread_.wait();
    }
    bool ok() const { return ok_; }
    FakeLoginManager& manager() { return *manager_; }

private:
    QThread thread_;
    FakeLoginManager* manager_ = nullptr;
    bool ok_ = false;
};

class LogindRebootTest : public ::testing::Test {
protected:
    // One QCoreApplication for the whole program, created only if none exists, and kept static so
    // it lasts until the program ends.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "logind_reboot_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    void SetUp() override {
        setLanguage(Language::English);
        // Each test gets a fresh fixture and so its own daemon; without an address there is
        // nothing to test against.
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    }
    PrivateBus bus;
};

TEST_F(LogindRebootTest, AllowedRestartIsRequestedInteractively) {
    LoginService service(bus.address(), "yes");
    ASSERT_TRUE(service.ok());
    LogindReboot reboot(bus.address());
    testing::ScriptedPrompt prompt;
    Reboot(reboot, prompt);
    // An allowed restart shows no message and reaches the manager once, with the interactive flag
    // set.
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_EQ(service.manager().reboots, 1);
    EXPECT_TRUE(service.manager().interactive);
}

TEST_F(LogindRebootTest, AuthenticationChallengeStillCountsAsAllowed) {
    LoginService service(bus.address(), "challenge");
    ASSERT_TRUE(service.ok());
    LogindReboot reboot(bus.address());
    ASSERT_TRUE(reboot.openSession());
    // The answer challenge counts as permission, just as yes does.
    EXPECT_TRUE(reboot.enablePrivilege());
}

TEST_F(LogindRebootTest, RefusedRestartIsShownAndStillAskedFor) {
    LoginService service(bus.address(), "no");
    ASSERT_TRUE(service.ok());
    LogindReboot reboot(bus.address());
    testing::ScriptedPrompt prompt;
    Reboot(reboot, prompt);
    ASSERT_EQ(prompt.asked().size(), 1u);
    // A refused restart is reported with this message, yet the request is still sent and reaches
    // the manager once.
    EXPECT_EQ(prompt.asked()[0].text, "AdjustTokenPrivileges enable failed.");
    EXPECT_EQ(service.manager().reboots, 1);
}

// No service claims the name here: connecting to the bus works, but the privilege and reboot steps
// fail, and each shows its message.
TEST_F(LogindRebootTest, MissingLoginManagerFailsTheCalls) {
    LogindReboot reboot(bus.address());
    testing::ScriptedPrompt prompt;
    Reboot(reboot, prompt);
    ASSERT_EQ(prompt.asked().size(), 2u);
    EXPECT_EQ(prompt.asked()[0].text, "AdjustTokenPrivileges enable failed.");
    EXPECT_EQ(prompt.asked()[1].text, "InitiateSystemShutdown failed.");
}

TEST_F(LogindRebootTest, UnreachableBusShowsEveryFailedStep) {
    // With no bus at all, every step fails and shows its message in call order: opening, enabling,
    // then the restart request.
    LogindReboot reboot("unix:path=/nonexistent/corvane/bus");
    testing::ScriptedPrompt prompt;
    Reboot(reboot, prompt);
    std::vector<std::string> shown;
    for (const auto& q : prompt.asked()) shown.push_back(q.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"OpenProcessToken failed.", "AdjustTokenPrivileges enable failed.",
                                               "InitiateSystemShutdown failed."}));
}

}  // namespace
}  // namespace corvane
