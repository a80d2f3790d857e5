/*
 * Runs an HTTP server on a local address that answers posts to three configurable paths and every
 * GET, recording each request before answering it. An authentication post is matched by its
 * username field against the user table, and that user's AuthReply is rendered as an XML document;
 * an unknown user or a wrong password gets an error document instead. The user table, the probe
 * table, the clear and report replies, the request log and the stop flag all share one mutex.
 * Handlers copy what they need under the lock and answer after releasing it, so delays and stalls
 * hold no lock. start() waits until the accept loop runs so that a later stop() can end it.
 */
#include "tools/FakeCenter.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <httplib.h>
#include <sys/socket.h>

namespace corvane::tools {
namespace {

// Escapes the four characters that would end an attribute value or element text. For example,
// a<b&"c becomes a&lt;b&amp;&quot;c. Every other byte passes through unchanged, so UTF-8 text
// survives.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Appends ` name="value"` with the value escaped. An empty value leaves the attribute out unless
// `always` is set, in which case name="" is still written.
void attribute(std::string& out, const char* name, std::string_view value, bool always = false) {
    if (value.empty() && !always) return;
    out += ' ';
    out += name;
    out += "=\"";
    out += escape(value);
    out += '"';
}

// The reply's own grammar, as an internal subset.
constexpr const char* kReplyGrammar =
    "<!DOCTYPE corvane [\n"
    "<!ELEMENT corvane (success|error|info|server|note|message)*>\n"
    "<!ELEMENT success EMPTY>\n"
    "<!ELEMENT error (#PCDATA)>\n"
    "<!ATTLIST error code CDATA #IMPLIED href CDATA #IMPLIED>\n"
    "<!ELEMENT info EMPTY>\n"
    "<!ATTLIST info lastlogin CDATA #IMPLIED expires CDATA #IMPLIED ip-type CDATA #IMPLIED\n"
    "               ipaddr CDATA #IMPLIED>\n"
    "<!ELEMENT server EMPTY>\n"
    "<!ATTLIST server name CDATA #REQUIRED limited CDATA #IMPLIED>\n"
    "<!ELEMENT note (#PCDATA)>\n"
    "<!ATTLIST note no CDATA #IMPLIED date CDATA #IMPLIED href CDATA #IMPLIED\n"
    "               subject CDATA #IMPLIED force CDATA #IMPLIED color CDATA #IMPLIED>\n"
    "<!ELEMENT message (#PCDATA)>\n"
    "]>\n";

std::string hostWithoutPort(std::string host) {
    size_t colon = host.rfind(':');
    if (colon != std::string::npos) host.erase(colon);
    return host;
}

}  // namespace

// A set `body` replaces the whole document, so tests can send any bytes. Otherwise the elements
// follow the grammar's order: success or error, then info, each server, each note, and an optional
// message. In `error`, code and href drop out when empty, but the element and its text are always
// written.
std::string AuthReply::document() const {
    if (body) return *body;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (withGrammar) out += kReplyGrammar;
    out += "<corvane>\n";
    if (success) {
        out += "  <success/>\n";
    } else {
        out += "  <error";
        attribute(out, "code", errorCode);
        attribute(out, "href", errorLink);
        out += ">" + escape(errorText) + "</error>\n";
    }
    out += "  <info";
    attribute(out, "lastlogin", lastLogin);
    attribute(out, "expires", expires);
    attribute(out, "ip-type", ipType);
    attribute(out, "ipaddr", ipAddress);
    out += "/>\n";
    for (const ServerListing& server : servers) {
        out += "  <server";
        attribute(out, "name", server.name, true);
        // Only an absent `limited` is left out; one holding an empty string is still written as
        // limited="". The same rule holds for `force` below.
        if (server.limited) attribute(out, "limited", *server.limited, true);
        out += "/>\n";
    }
    for (const NoteListing& note : notes) {
        out += "  <note";
        attribute(out, "no", note.no);
        attribute(out, "date", note.date);
        attribute(out, "href", note.href);
        attribute(out, "subject", note.subject);
        if (note.force) attribute(out, "force", *note.force, true);
        attribute(out, "color", note.color);
        out += ">" + escape(note.text) + "</note>\n";
    }
    if (!message.empty()) out += "  <message>" + escape(message) + "</message>\n";
    out += "</corvane>\n";
    return out;
}

// A missing field yields an empty string, so a post without a username falls through to
// NoSuchUser.
std::string RecordedRequest::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// Until changed by a setter, clear and report posts answer 200 with a plain-text success line.
FakeCenter::FakeCenter() {
    clear_ = {Answer{}, "Result: SUCCESS", "text/plain"};
    report_ = {Answer{}, "Result: SUCCESS", "text/plain"};
}

FakeCenter::~FakeCenter() { stop(); }

// Waits up to `delay` on the stop condition. It returns true when the full delay passed and false
// as soon as stop() has set stopped_, which cuts handler delays and body stalls short at shutdown.
bool FakeCenter::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !stopping_.wait_for(lock, delay, [this] { return stopped_; });
}

// An unknown name gets NoSuchUser with a default Answer, so no cookie is set. A wrong password
// gets InvalidPassword but keeps the user's Answer (status, cookie, delay). An empty stored
// password accepts any password. Both error documents keep the other AuthReply defaults, such as
// the info address and the default server listing.
FakeCenter::Reply FakeCenter::authReply(const RecordedRequest& request) const {
    std::lock_guard lock(mutex_);
    std::string name = request.field("username");
    auto it = users_.find(name);
    AuthReply reply;
    Answer answer;
    if (it == users_.end()) {
        reply.success = false;
        reply.errorCode = "NoSuchUser";
        reply.errorText = "There is no such user.";
    } else if (!it->second.password.empty() && it->second.password != request.field("password")) {
        reply.success = false;
        reply.errorCode = "InvalidPassword";
        reply.errorText = "The password is wrong.";
        answer = it->second.answer;
    } else {
        reply = it->second.reply;
        answer = it->second.answer;
    }
    return {answer, reply.document(), "text/xml; charset=UTF-8"};
}

// Any earlier server is stopped first, and stopped_ is cleared again so that pause() waits.
// `threads` sizes the handler pool, which bounds how many requests, delayed or stalled ones
// included, are handled at once.
bool FakeCenter::start(const std::string& address, int port, int threads) {
    stop();
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    server_ = std::make_unique<httplib::Server>();
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };

    // Copies the method, path, headers, raw body and decoded params into the log under the lock,
    // then returns the copy for dispatch. Every request is therefore recorded, including those
    // answered 404.
    auto record = [this](const httplib::Request& req) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.host = req.get_header_value("Host");
        r.cookie = req.get_header_value("Cookie");
        r.userAgent = req.get_header_value("User-Agent");
        r.accept = req.get_header_value("Accept");
        r.contentType = req.get_header_value("Content-Type");
        r.body = req.body;
        for (const auto& [key, value] : req.params) r.fields.emplace(key, value);
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        return r;
    };
    // The delay comes first, and a stop during it yields a bare 503. In stall mode the full length
    // is declared, but the provider writes only half on its first call; for example, a 100-byte
    // body sends 50 bytes. It then waits up to two minutes, or until stop, and returns false.
    auto respond = [this](httplib::Response& res, const Reply& reply) {
        const Answer& answer = reply.answer;
        if (answer.delay.count() > 0 && !pause(answer.delay)) {
            res.status = 503;
            return;
        }
        res.status = answer.status;
        if (!answer.setCookie.empty()) res.set_header("Set-Cookie", answer.setCookie);
        if (!answer.location.empty()) res.set_header("Location", answer.location);
        if (!answer.stallInBody) {
            res.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        // The body is held by a shared_ptr because the provider runs after respond has returned.
        auto body = std::make_shared<std::string>(reply.body);
        res.set_content_provider(body->size(), reply.contentType.c_str(),
                                 [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         sink.write(body->data(), body->size() / 2);
                                         return true;
                                     }
                                     pause(std::chrono::minutes(2));
                                     return false;  // end the connection without the rest
                                 });
    };

    // Posts are dispatched by exact path; any other path gets 404 "Not Found".
    server_->Post(".*", [this, record, respond](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r = record(req);
        Reply reply;
        if (req.path == authPath) {
            reply = authReply(r);
        } else if (req.path == clearPath) {
            std::lock_guard lock(mutex_);
            reply = clear_;
        } else if (req.path == reportPath) {
            std::lock_guard lock(mutex_);
            reply = report_;
        } else {
            reply.answer.status = 404;
            reply.body = "Not Found";
            reply.contentType = "text/plain";
        }
        respond(res, reply);
    });
    // Every GET answers 200 "OK" as text/html unless a probe is set for the Host name without its
    // port. A probe changes only the Answer (status, headers, delay, stall), never the body.
    server_->Get(".*", [this, record, respond](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r = record(req);
        Reply reply{Answer{}, "OK", "text/html"};
        {
            std::lock_guard lock(mutex_);
            auto it = probes_.find(hostWithoutPort(r.host));
            if (it != probes_.end()) reply.answer = it->second;
        }
        respond(res, reply);
    });

    // The library listens with a backlog of 5, which drops connections when many probes
    // arrive at once; the listening socket is kept to widen it after binding.
    int listener = -1;
    // The library calls this on the socket it creates during bind. Because that bind runs
    // synchronously below, `listener` is still in scope when it is written.
    server_->set_socket_options([&listener](socket_t fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listener = fd;
    });
    address_ = address;
    // With port 0 the system chooses the port; bind_to_any_port returns that port, or a
    // non-positive value on failure.
    if (port == 0) {
        port_ = server_->bind_to_any_port(address);
        if (port_ <= 0) return false;
    } else {
        if (!server_->bind_to_port(address, port)) return false;
        port_ = port;
    }
    if (listener >= 0) ::listen(listener, 256);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop runs would be lost and the loop would never end.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // When the loop has not started within 30 s, the server is stopped and start fails.
    if (!server_->is_running()) {
        stop();
        return false;
    }
    return true;
}

// stopped_ is set and every pause() is woken before the server stops, so handlers sleeping in a
// delay or stall return. Without that, joining the server thread would wait out their full delay.
// Calling stop again finds no joinable thread and no server.
void FakeCenter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string FakeCenter::hostText() const { return address_ + ":" + std::to_string(port_); }

std::string FakeCenter::connectTo(std::string_view host) const {
    return std::string(host) + ":80:" + address_ + ":" + std::to_string(port_);
}

// Replaces any earlier entry for the name; the change applies from the next authentication.
void FakeCenter::setUser(const std::string& name, CenterUser user) {
    std::lock_guard lock(mutex_);
    users_[name] = std::move(user);
}

void FakeCenter::setClearAnswer(Answer answer, std::string body) {
    std::lock_guard lock(mutex_);
    clear_ = {answer, std::move(body), "text/plain"};
}

void FakeCenter::setReportAnswer(Answer answer, std::string body) {
    std::lock_guard lock(mutex_);
    report_ = {answer, std::move(body), "text/plain"};
}

// Keys are compared with the Host header after its port is cut, so they hold a host name or
// address only.
void FakeCenter::setProbe(const std::string& host, Answer answer) {
    std::lock_guard lock(mutex_);
    probes_[host] = answer;
}

// Returns a copy, so callers can inspect it while handlers keep appending.
std::vector<RecordedRequest> FakeCenter::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Matches the path exactly; httplib's path holds no query string.
std::vector<RecordedRequest> FakeCenter::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

void FakeCenter::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Registers four users with fixed replies and four that succeed with chosen server lists; every
// password equals the user name. The error users keep the default info and server listing, because
// only the success and error fields change.
void AddDemoUsers(FakeCenter& center) {
    CenterUser demo;
    demo.password = "demo";
    demo.reply.lastLogin = "2024-01-15 09:30:00";
    demo.reply.expires = "2030-12-31";
    demo.reply.message = "Welcome to the Varnex service.";
    demo.reply.notes = {
        {"1", "2024-01-10", "http://www.corvane.net/notice/1", "Scheduled maintenance", "false", "#000080",
         "The servers will be maintained on Sunday from 02:00 to 04:00."},
        {"2", "2024-01-12", "http://www.corvane.net/notice/2", "New server", std::nullopt, "#FF1122",
         "A new VPN server is available."},
    };
    demo.answer.setCookie = "CORVANESESSION=demo-session; path=/";
    center.setUser("demo", demo);

    CenterUser busy;
    busy.password = "busy";
    busy.reply.success = false;
    busy.reply.errorCode = "AlreadyConnected";
    busy.reply.errorText = "The user is already connected.";
    center.setUser("busy", busy);

    CenterUser expired;
    expired.password = "expired";
    expired.reply.success = false;
    expired.reply.errorCode = "Expired";
    expired.reply.errorText = "The subscription has expired.";
    expired.reply.errorLink = "http://www.corvane.net/renew";
    center.setUser("expired", expired);

    CenterUser old;
    old.password = "old";
    old.reply.success = false;
    old.reply.errorCode = "UseNewVersion";
    old.reply.errorText = "Please install the new version of the connection wizard.";
    old.reply.errorLink = "http://www.corvane.net/download";
    center.setUser("old", old);

    // Subscribers whose connections take the recovery paths; the demo's simulated VPN
    // service scripts their dials (src/app/demo_main.cpp).
    auto connecting = [](const std::string& name, std::vector<ServerListing> servers) {
        CenterUser user;
        user.password = name;
        user.reply.expires = "2030-12-31";
        user.reply.message = "Welcome to the Varnex service.";
        user.reply.servers = std::move(servers);
        user.answer.setCookie = "CORVANESESSION=" + name + "-session; path=/";
        return user;
    };
    center.setUser("drop", connecting("drop", {{"vpn1.varnex.corvane.net", "false"}}));
    center.setUser("refused", connecting("refused", {{"vpn2.varnex.corvane.net", "false"}}));
    center.setUser("mismatch", connecting("mismatch", {{"vpn2.varnex.corvane.net", "false"}}));
    center.setUser("far", connecting("far", {{"vpn0.varnex.corvane.net", "false"},
                                             {"vpn2.varnex.corvane.net", "false"},
                                             {"vpn3.varnex.corvane.net", "true"}}));
    // The server search finds vpn2's second address fastest.
    Answer slow;
    slow.delay = std::chrono::milliseconds(400);
    center.setProbe("127.0.2.1", slow);
    slow.delay = std::chrono::milliseconds(150);
    center.setProbe("127.0.2.3", slow);
}

int DemoHostLookup(const std::string& name, std::vector<uint32_t>& addresses) {
    static const std::map<std::string, std::vector<std::string>> servers = {
        {"vpn0.varnex.corvane.net", {"127.0.9.1"}},  // the demo's dials never reach it
        {"vpn1.varnex.corvane.net", {"127.0.1.1"}},
        {"vpn2.varnex.corvane.net", {"127.0.2.1", "127.0.2.2", "127.0.2.3"}},
        {"vpn3.varnex.corvane.net", {"127.0.3.1"}},
    };
    addresses.clear();
    const auto found = servers.find(name);
    if (found == servers.end()) return EAI_NONAME;
    for (const std::string& text : found->second) {
        in_addr address{};
        inet_pton(AF_INET, text.c_str(), &address);
        addresses.push_back(address.s_addr);
    }
    return 0;
}

}  // namespace corvane::tools
