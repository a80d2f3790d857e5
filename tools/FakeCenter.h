// A substitute authentication center for tests and the demo: answers the authentication,
// session-clearing and error-report posts and the servers' "GET /" probes on a local
// address, behaves per user name as configured, and records what it received.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace corvane::tools {

struct ServerListing {
    std::string name;
    std::optional<std::string> limited;  // the `limited` attribute; absent when empty
};

struct NoteListing {
    std::string no;
    std::string date;
    std::string href;
    std::string subject;
    std::optional<std::string> force;
    std::string color;
    std::string text;
};

// The reply document of an authentication.
struct AuthReply {
    bool success = true;
    std::string ipType = "static";
    std::string ipAddress = "10.20.30.40";
    std::string errorCode;  // an `error` element is written when success is false
    std::string errorText;
    std::string errorLink;
    std::string lastLogin;  // attributes of `info`; left out when empty
    std::string expires;
    std::vector<ServerListing> servers{{"vpn1.varnex.corvane.net", "false"}};
    std::vector<NoteListing> notes;
    std::string message;
    bool withGrammar = true;          // carry the internal DTD subset
    std::optional<std::string> body;  // sent verbatim instead of the document

    std::string document() const;
};

// How the center answers a request at the HTTP level.
struct Answer {
    int status = 200;
    std::string setCookie;  // a Set-Cookie header when not empty
    std::string location;   // a Location header when not empty
    std::chrono::milliseconds delay{0};  // before the answer starts
    // Sends the status, the headers and the first half of the body, then holds the
    // connection until the center stops.
    bool stallInBody = false;
};

struct CenterUser {
    std::string password;  // empty: any password is taken
    AuthReply reply;
    Answer answer;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string host;    // the Host header
    std::string cookie;  // the Cookie header
    std::string userAgent;
    std::string accept;
    std::string contentType;
    std::string body;    // as received
    std::multimap<std::string, std::string> fields;  // form fields, decoded

    std::string field(const std::string& name) const;
};

class FakeCenter {
public:
    std::string authPath = "/client_auth.php";
    std::string clearPath = "/client_clearsession.php";
    std::string reportPath = "/client_report.php";

    FakeCenter();
    ~FakeCenter();
    FakeCenter(const FakeCenter&) = delete;
    FakeCenter& operator=(const FakeCenter&) = delete;

    // Listens on `address` (port 0: an ephemeral one) with `threads` handler threads.
    bool start(const std::string& address = "127.0.0.1", int port = 0, int threads = 8);
    void stop();
    int port() const { return port_; }
    const std::string& address() const { return address_; }
    // "<address>:<port>", usable as the client's center host.
    std::string hostText() const;
    // A libcurl CONNECT_TO entry that sends `host` port 80 here.
    std::string connectTo(std::string_view host) const;

    void setUser(const std::string& name, CenterUser user);
    void setClearAnswer(Answer answer, std::string body = "Result: SUCCESS");
    void setReportAnswer(Answer answer, std::string body = "Result: SUCCESS");
    // How "GET /" answers when its Host header is `host` (default: 200 "OK").
    void setProbe(const std::string& host, Answer answer);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();

private:
    struct Reply {
        Answer answer;
        std::string body;
        std::string contentType;
    };
    Reply authReply(const RecordedRequest& request) const;
    bool pause(std::chrono::milliseconds delay);  // false when the center stops meanwhile

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string address_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, CenterUser> users_;
    Reply clear_;
    Reply report_;
    std::map<std::string, Answer> probes_;
    std::vector<RecordedRequest> requests_;
};

// A few users for the demo: "demo"/"demo" (success with notices), "busy"/"busy" (already
// connected), "expired"/"expired", "old"/"old" (use a new version), and, with the demo's
// scripted dials, "drop", "refused", "mismatch" and "far" (each with itself as password).
void AddDemoUsers(FakeCenter& center);

// The demo's VPN servers are names of the service that no resolver knows: they stand for
// loopback addresses, which the simulated VPN service "dials" and a server search probes
// without leaving the machine. Returns 0 with the addresses (network byte order), or
// EAI_NONAME for any other name.
int DemoHostLookup(const std::string& name, std::vector<uint32_t>& addresses);

}  // namespace corvane::tools
