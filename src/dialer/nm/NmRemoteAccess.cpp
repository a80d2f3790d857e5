/*
 * Implements the remote-access service over NetworkManager through libnm. Impl runs a private GLib
 * main context on its own thread, and every libnm object and the conns and records maps are
 * touched only there. Each public method goes through invoke(), which posts a body to that thread
 * and blocks the caller until the body finishes a shared Call or the time limit passes;
 * asynchronous libnm calls carry the Call in their callback data and finish it later. A dial
 * rewrites the profile in memory with the user name, hands the password to the secret agent, waits
 * out a recent VPN end, and activates the profile. VPN state signals are then mapped onto the dial
 * road and reported through the caller's callback, and watch events are set when the connection
 * ends. Statistics are read on the caller's thread from the kernel counters of the tunnel
 * interface.
 */
#include "dialer/nm/NmRemoteAccess.h"

#include <NetworkManager.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <netpacket/packet.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "dialer/RasEntry.h"
#include "dialer/nm/NmSecretAgent.h"
#include "dialer/nm/NmStateMap.h"

#if defined(__SANITIZE_THREAD__)
#define CORVANE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_TSAN 1
#endif
#endif
#if defined(CORVANE_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace corvane {

namespace {

using namespace nm;

// Tell ThreadSanitizer that an object passed on through GLib (whose locks it cannot see) is
// ordered: everything before AnnotateHandOver(p) happens before AnnotateTakeOver(p).
// Nothing in other builds.
#if defined(CORVANE_TSAN)
void AnnotateHandOver(void* p) { __tsan_release(p); }
void AnnotateTakeOver(void* p) { __tsan_acquire(p); }
#else
void AnnotateHandOver(void*) {}
void AnnotateTakeOver(void*) {}
#endif

// The VPN service type written into every profile this file builds.
constexpr char kL2tpService[] = "org.freedesktop.NetworkManager.l2tp";
// No call waits longer than this for NetworkManager; a stuck bus never hangs a caller.
constexpr auto kCallLimit = std::chrono::seconds(60);

// The device name under which a VPN service appears: "NetworkManager L2TP (<service>)".
std::string deviceNameForService(const std::string& service) {
    // Takes the text after the last dot and upper-cases it, so
    // "org.freedesktop.NetworkManager.l2tp" gives "NetworkManager L2TP
    // (org.freedesktop.NetworkManager.l2tp)". With no dot, rfind returns npos, npos + 1 wraps to
    // 0, and the whole name is used.
    std::string kind = service.substr(service.rfind('.') + 1);
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return "NetworkManager " + kind + " (" + service + ")";
}

// Yields an empty string when there is no connection, no VPN setting or no service type; callers
// read empty as an unknown device name.
std::string vpnServiceOf(NMConnection* connection) {
    NMSettingVpn* vpn = connection ? nm_connection_get_setting_vpn(connection) : nullptr;
    const char* service = vpn ? nm_setting_vpn_get_service_type(vpn) : nullptr;
    return service ? service : "";
}

// Yields an empty string for a missing connection, VPN setting or key, so a missing "user" reads
// as no user name.
std::string vpnDataItem(NMConnection* connection, const char* key) {
    NMSettingVpn* vpn = connection ? nm_connection_get_setting_vpn(connection) : nullptr;
    const char* value = vpn ? nm_setting_vpn_get_data_item(vpn, key) : nullptr;
    return value ? value : "";
}

// The login name of the user running this program; empty when it cannot be found.
std::string currentUserName() {
    // A record that does not fit the buffer, or any lookup error, gives an empty name, which makes
    // buildProfile refuse.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

// The completion of one posted call. finish() ignores every result after the first, and it sets
// done under the mutex that invoke waits on.
struct Pending {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::uint32_t code = 0;

    void finish(std::uint32_t result) {
        std::lock_guard lock(mutex);
        if (done) return;
        code = result;
        done = true;
        finished.notify_all();
    }
};

// Adds the call's output, which invoke hands to the caller only when the code is 0.
template <class Out>
struct Call : Pending {
    Out out{};
};

// Output type for calls that only return a code.
struct NoOutput {};

}  // namespace

// Owns the NetworkManager thread, its main context and all libnm state; NmRemoteAccess forwards
// every call here.
struct NmRemoteAccess::Impl {
    // One connection this process has seen: its own dials and others' VPNs.
    struct Conn {
        // Lets the static signal handlers, which receive only the Conn, reach their Impl.
        Impl* owner = nullptr;
        RasConnHandle handle = 0;
        NMActiveConnection* active = nullptr;  // held reference; released when it ends
        std::string entryName;
        std::string service;
        // True for dials completed by onActivated; connections found by enumerate are registered
        // false. status() reports an own connection by its road position and any other by its live
        // VPN state.
        bool own = false;
        DialCallback callback;
        // Index into dialRoad() of the last step reported. It is -1 until onActivated sets 0, and
        // advance() only ever raises it.
        int roadIndex = -1;
        std::uint32_t error = 0;
        bool connected = false;
        bool ended = false;
        // Once set, emit() stays silent and end() reports no failure, so the dialer hears nothing
        // after its own hang-up.
        bool hangUpRequested = false;
        std::vector<std::shared_ptr<RasWatchEvent>> watchers;
        std::chrono::steady_clock::time_point connectedAt{};
        // Stays 0 when the active connection is not a VPN, so release() has nothing to disconnect.
        gulong stateHandler = 0;
    };

    // A context of its own, made the thread default in run(), so libnm delivers its signals and
    // async results for objects made there on the NetworkManager thread.
    GMainContext* context = nullptr;
    // When a VPN connection last ended. NetworkManager reports a VPN deactivated before its
    // plugin has finished stopping; an activation that starts in that gap fails at once
    // (seen as a dial dropped straight after a hang-up), so a dial waits kVpnSettle first.
    std::chrono::steady_clock::time_point lastVpnEnd{};
    static constexpr std::chrono::milliseconds kVpnSettle{500};
    GMainLoop* loop = nullptr;
    GCancellable* cancellable = nullptr;
    std::thread thread;
    // Lets invoke() recognise a call made from the NetworkManager thread itself.
    std::thread::id threadId;

    // Everything below is touched on the NetworkManager thread only.
    NMClient* client = nullptr;
    gulong removedHandler = 0;
    NMSecretAgentOld* agent = nullptr;
    // Entries are never erased while the loop runs: an ended Conn stays with ended set and its
    // active object released, so its handle still resolves in find().
    std::map<RasConnHandle, std::unique_ptr<Conn>> conns;
    // Handles start at 1 and only grow, so 0 is not handed out.
    RasConnHandle nextHandle = 1;
    std::map<std::string, RasEntryRecord> records;  // entries as last written by this process

    // The context, loop and cancellable exist before the thread starts, because run() uses them at
    // once.
    Impl() {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        cancellable = g_cancellable_new();
        thread = std::thread([this] { run(); });
        threadId = thread.get_id();
    }

    // The quit is posted so it runs on the loop's own thread. The join waits for run() to drop
    // every libnm object there before the context they used is freed.
    ~Impl() {
        post([this] { g_main_loop_quit(loop); });
        thread.join();
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // After the loop quits, pending operations are cancelled and the context drained, so their
    // callbacks run, free their contexts and finish their Calls before conns, agent and client are
    // dropped. A second drain runs anything those unrefs queued.
    void run() {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        // Let cancelled operations complete before their objects go.
        g_cancellable_cancel(cancellable);
        while (g_main_context_iteration(context, FALSE)) {
        }
        for (auto& [handle, conn] : conns) release(*conn);
        conns.clear();
        if (agent) {
            nm_secret_agent_old_destroy(agent);
            g_object_unref(agent);
            agent = nullptr;
        }
        if (client) {
            if (removedHandler) g_signal_handler_disconnect(client, removedHandler);
            g_object_unref(client);
            client = nullptr;
        }
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_pop_thread_default(context);
    }

    // The function is copied to the heap because GLib carries only a pointer. The destroy notify
    // deletes it once GLib is done with it.
    void post(std::function<void()> fn) {
        auto* heap = new std::function<void()>(std::move(fn));
        // GLib's context lock hands `heap` over to the NetworkManager thread, but that lock is
        // a futex inside uninstrumented GLib, so ThreadSanitizer would see the call below as
        // racing with the construction above; the annotations tell it about that ordering.
        AnnotateHandOver(heap);
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
                AnnotateTakeOver(p);
                (*static_cast<std::function<void()>*>(p))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    }

    // Runs `body` on the NetworkManager thread and waits until it finished the call.
    template <class Out, class Body>
    std::uint32_t invoke(Out& out, Body body) {
        // The Call is shared by the caller and the posted body, so a caller that timed out can
        // return while the body may still finish the Call later; that late result is freed with
        // the Call.
        auto call = std::make_shared<Call<Out>>();
        // On the NetworkManager thread, waiting would block the loop that has to run any
        // completion, so a body that has not finished when it returns counts as a failure.
        if (std::this_thread::get_id() == threadId) {
            body(call);  // only synchronous bodies can complete here
            if (!call->done) return RasError::CannotInitialize;
        } else {
            post([call, body]() mutable { body(call); });
            std::unique_lock lock(call->mutex);
            // The caller gives up after kCallLimit with CannotInitialize, even though the body may
            // still run.
            if (!call->finished.wait_for(lock, kCallLimit, [&] { return call->done; })) {
                return RasError::CannotInitialize;
            }
        }
        // The output is moved out only on success; the public methods likewise copy it to the
        // caller's argument only when the code is 0.
        if (call->code == 0) out = std::move(call->out);
        return call->code;
    }

    // --- the NetworkManager thread --------------------------------------------------------

    bool ensureClient() {
        // The client is created once, synchronously. A failed creation leaves client null, so the
        // next call tries again. The result also depends on whether NetworkManager is running, so
        // an existing client can still give false.
        if (!client) {
            GError* error = nullptr;
            client = nm_client_new(cancellable, &error);
            if (!client) {
                g_clear_error(&error);
                return false;
            }
            removedHandler = g_signal_connect(client, NM_CLIENT_ACTIVE_CONNECTION_REMOVED,
                                              G_CALLBACK(onActiveConnectionRemoved), this);
        }
        return nm_client_get_nm_running(client);
    }

    // The agent is created once, and a failed creation is retried on the next call. The result is
    // true only while the agent is registered with NetworkManager.
    bool ensureAgent() {
        if (!agent) {
            GError* error = nullptr;
            agent = secretAgentNew(&error);
            g_clear_error(&error);
        }
        return agent && nm_secret_agent_old_get_registered(agent);
    }

    // Returns the first VPN profile whose id equals `name`; profiles of other types with that name
    // are skipped. No reference is taken on the returned object.
    NMRemoteConnection* findProfile(const std::string& name) {
        const GPtrArray* all = nm_client_get_connections(client);
        for (guint i = 0; i < all->len; ++i) {
            auto* remote = NM_REMOTE_CONNECTION(g_ptr_array_index(all, i));
            NMConnection* connection = NM_CONNECTION(remote);
            if (g_strcmp0(nm_connection_get_id(connection), name.c_str()) == 0 &&
                nm_connection_is_type(connection, NM_SETTING_VPN_SETTING_NAME)) {
                return remote;
            }
        }
        return nullptr;
    }

    Conn* find(RasConnHandle handle) {
        auto it = conns.find(handle);
        return it == conns.end() ? nullptr : it->second.get();
    }

    // A linear scan by pointer. An ended Conn has its active pointer cleared, so it never matches.
    Conn* findByActive(NMActiveConnection* active) {
        for (auto& [handle, conn] : conns) {
            if (conn->active == active) return conn.get();
        }
        return nullptr;
    }

    // Takes its own reference on `active`. The signal handler's data is the Conn's address, which
    // stays fixed because the map owns the Conn through a unique_ptr; release() disconnects the
    // handler.
    Conn& registerConn(NMActiveConnection* active, bool own) {
        auto conn = std::make_unique<Conn>();
        conn->owner = this;
        conn->handle = nextHandle++;
        conn->active = NM_ACTIVE_CONNECTION(g_object_ref(active));
        conn->own = own;
        conn->entryName = nm_active_connection_get_id(active) ? nm_active_connection_get_id(active) : "";
        conn->service = vpnServiceOf(NM_CONNECTION(nm_active_connection_get_connection(active)));
        if (NM_IS_VPN_CONNECTION(active)) {
            conn->stateHandler = g_signal_connect(active, "vpn-state-changed",
                                                  G_CALLBACK(onVpnStateChanged), conn.get());
        }
        Conn& ref = *conn;
        conns[ref.handle] = std::move(conn);
        return ref;
    }

    // Can be called again: the handler is disconnected before the unref, so no signal reaches this
    // Conn afterwards, and clearing `active` makes a second call do nothing.
    void release(Conn& conn) {
        if (conn.active) {
            if (conn.stateHandler) g_signal_handler_disconnect(conn.active, conn.stateHandler);
            conn.stateHandler = 0;
            g_object_unref(conn.active);
            conn.active = nullptr;
        }
    }

    // Non-VPN active connections report 0.
    static int vpnStateOf(NMActiveConnection* active) {
        if (!NM_IS_VPN_CONNECTION(active)) return 0;
        return static_cast<int>(nm_vpn_connection_get_vpn_state(NM_VPN_CONNECTION(active)));
    }

    // The callback is called directly on the NetworkManager thread. Nothing is reported for a
    // connection without a callback, such as another program's, or after a hang-up request.
    void emit(Conn& conn, int state, std::uint32_t error) {
        if (conn.callback && !conn.hangUpRequested) conn.callback(WM_RASDIALEVENT, conn.handle, state, error);
    }

    // Raises roadIndex one step at a time to the state's road index and reports each step, so the
    // caller sees every intermediate step even when NetworkManager skipped some. For example, at
    // index 0 with a state mapping to index 3, it reports road[1], road[2] and road[3]. A state
    // mapping at or below the current index reports nothing. Reaching Connected starts the
    // connection clock.
    void advance(Conn& conn, int vpnState, int reason) {
        if (conn.ended) return;
        int target = roadIndexOfVpnState(vpnState);
        if (target >= 0) {
            const auto& road = dialRoad();
            while (conn.roadIndex < target) {
                ++conn.roadIndex;
                if (road[conn.roadIndex] == RasState::Connected) {
                    conn.connected = true;
                    conn.connectedAt = std::chrono::steady_clock::now();
                }
                emit(conn, road[conn.roadIndex], 0);
            }
        } else if (vpnState == kVpnFailed || vpnState == kVpnDisconnected) {
            end(conn, reason);
        }
    }

    // Both the VPN state signal and the active-connection-removed signal can end the same Conn, so
    // a second end does nothing. A dial that neither connected nor was hung up is reported as
    // failed at the step it reached, or at the first step when nothing had been reported.
    void end(Conn& conn, int reason) {
        if (conn.ended) return;
        if (!conn.connected && !conn.hangUpRequested) {
            // The dial failed at the state it had reached.
            if (conn.roadIndex < 0) conn.roadIndex = 0;
            conn.error = errorCodeOfReason(reason);
            emit(conn, dialRoad()[conn.roadIndex], conn.error);
        }
        conn.ended = true;
        // Recorded for every ending, own or not, so the next dial waits out kVpnSettle.
        lastVpnEnd = std::chrono::steady_clock::now();
        for (auto& watcher : conn.watchers) watcher->set();
        conn.watchers.clear();
        release(conn);
    }

    // `data` is the Conn that registerConn connected this handler with.
    static void onVpnStateChanged(NMVpnConnection*, guint state, guint reason, gpointer data) {
        auto* conn = static_cast<Conn*>(data);
        conn->owner->advance(*conn, static_cast<int>(state), static_cast<int>(reason));
    }

    // Fires for any active connection that NetworkManager removes; only connections this process
    // registered are ended.
    static void onActiveConnectionRemoved(NMClient*, NMActiveConnection* active, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (Conn* conn = self->findByActive(active)) {
            self->end(*conn, static_cast<int>(nm_active_connection_get_state_reason(active)));
        }
    }

    // The profile for an entry record; `previous` keeps the user name of an existing profile.
    // Null when the user running the program is unknown: the profile must not be left open to
    // every local user.
    static NMConnection* buildProfile(const std::string& name, const RasEntryRecord& entry,
                                      NMConnection* previous) {
        // The profile is limited to this user through the permission added below, so an unknown
        // user stops the build.
        const std::string owner = currentUserName();
        if (owner.empty()) return nullptr;
        NMConnection* connection = nm_simple_connection_new();
        NMSetting* s_con = nm_setting_connection_new();
        // Reusing the existing profile's UUID keeps the update on the same profile; a new UUID is
        // generated only for a new profile and freed once g_object_set has copied it.
        const char* uuid = previous ? nm_connection_get_uuid(previous) : nullptr;
        char* fresh = uuid ? nullptr : nm_utils_uuid_generate();
        g_object_set(s_con, NM_SETTING_CONNECTION_ID, name.c_str(), NM_SETTING_CONNECTION_UUID,
                     uuid ? uuid : fresh, NM_SETTING_CONNECTION_TYPE, NM_SETTING_VPN_SETTING_NAME,
                     NM_SETTING_CONNECTION_AUTOCONNECT, FALSE, nullptr);
        g_free(fresh);
        // Only the user who runs the program may see and activate the profile.
        nm_setting_connection_add_permission(NM_SETTING_CONNECTION(s_con), "user", owner.c_str(), nullptr);
        nm_connection_add_setting(connection, s_con);

        NMSettingVpn* vpn = NM_SETTING_VPN(nm_setting_vpn_new());
        g_object_set(vpn, NM_SETTING_VPN_SERVICE_TYPE, kL2tpService, nullptr);
        // The entry's phone number serves as the VPN gateway.
        nm_setting_vpn_add_data_item(vpn, "gateway", entry.localPhoneNumber.c_str());
        // The entry record has no user name, so an existing profile's user name is carried over;
        // startDial then sets the dialed user name.
        std::string user = vpnDataItem(previous, "user");
        if (!user.empty()) nm_setting_vpn_add_data_item(vpn, "user", user.c_str());
        // An agent-owned password means NetworkManager asks the secret agent for it, and startDial
        // gives the agent the password.
        nm_setting_set_secret_flags(NM_SETTING(vpn), "password", NM_SETTING_SECRET_FLAG_AGENT_OWNED, nullptr);
        nm_setting_vpn_add_data_item(vpn, "ipsec-enabled", "no");
        // Refusing EAP, CHAP, MS-CHAP and MS-CHAPv2 leaves PAP as the only method allowed.
        if (entry.options & RasEntryOption::RequirePap) {
            for (const char* key : {"refuse-eap", "refuse-chap", "refuse-mschap", "refuse-mschapv2"}) {
                nm_setting_vpn_add_data_item(vpn, key, "yes");
            }
        }
        // Both compression methods are turned off unless the entry asks for software compression.
        if (!(entry.options & RasEntryOption::SwCompression)) {
            for (const char* key : {"nobsdcomp", "nodeflate"}) {
                nm_setting_vpn_add_data_item(vpn, key, "yes");
            }
        }
        // Van Jacobson compression is the IP header compression the entry has its own bit for.
        if (!(entry.options & RasEntryOption::IpHeaderCompression)) {
            nm_setting_vpn_add_data_item(vpn, "no-vj-comp", "yes");
        }
        // Multilink would need "mrru"; it is never written, so multilink is never negotiated.
        nm_connection_add_setting(connection, NM_SETTING(vpn));

        NMSetting* ip4 = nm_setting_ip4_config_new();
        // never-default is the inverse of RemoteDefaultGateway: with the bit set the tunnel may
        // become the default route, and without it only the tunnel's own routes go through it.
        g_object_set(ip4, NM_SETTING_IP_CONFIG_METHOD, NM_SETTING_IP4_CONFIG_METHOD_AUTO,
                     NM_SETTING_IP_CONFIG_NEVER_DEFAULT,
                     (entry.options & RasEntryOption::RemoteDefaultGateway) ? FALSE : TRUE, nullptr);
        nm_connection_add_setting(connection, ip4);
        NMSetting* ip6 = nm_setting_ip6_config_new();
        // IPv6 is disabled on the tunnel.
        g_object_set(ip6, NM_SETTING_IP_CONFIG_METHOD, NM_SETTING_IP6_CONFIG_METHOD_DISABLED, nullptr);
        nm_connection_add_setting(connection, ip6);
        return connection;
    }

    // Updates an existing profile in memory, or adds a new in-memory profile with autoconnect
    // blocked. `records` is updated only after NetworkManager accepted the write, and the Call
    // finishes from the callback, so invoke waits for that answer.
    void setEntry(const std::string& name, const RasEntryRecord& entry, std::shared_ptr<Call<NoOutput>> call) {
        if (!ensureClient()) return call->finish(RasError::CannotInitialize);
        NMRemoteConnection* existing = findProfile(name);
        NMConnection* profile = buildProfile(name, entry, existing ? NM_CONNECTION(existing) : nullptr);
        if (!profile) return call->finish(RasError::CannotWritePhonebook);
        GVariant* settings = nm_connection_to_dbus(profile, NM_CONNECTION_SERIALIZE_ALL);
        g_object_unref(profile);
        struct Ctx {
            Impl* self;
            std::string name;
            RasEntryRecord entry;
            std::shared_ptr<Call<NoOutput>> call;
        };
        // The context is owned by the callback through unique_ptr and is freed on every path,
        // including cancellation in run().
        auto* pending = new Ctx{this, name, entry, call};
        if (existing) {
            nm_remote_connection_update2(
                existing, settings, NM_SETTINGS_UPDATE2_FLAG_IN_MEMORY_ONLY, nullptr, cancellable,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<Ctx> ctx(static_cast<Ctx*>(data));
                    GError* error = nullptr;
                    GVariant* out = nm_remote_connection_update2_finish(NM_REMOTE_CONNECTION(source), result, &error);
                    if (out) g_variant_unref(out);
                    if (error) {
                        g_error_free(error);
                        return ctx->call->finish(RasError::CannotWritePhonebook);
                    }
                    ctx->self->records[ctx->name] = ctx->entry;
                    ctx->call->finish(0);
                },
                pending);
        } else {
            nm_client_add_connection2(
                client, settings,
                static_cast<NMSettingsAddConnection2Flags>(NM_SETTINGS_ADD_CONNECTION2_FLAG_IN_MEMORY |
                                                           NM_SETTINGS_ADD_CONNECTION2_FLAG_BLOCK_AUTOCONNECT),
                nullptr, TRUE, cancellable,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<Ctx> ctx(static_cast<Ctx*>(data));
                    GError* error = nullptr;
                    NMRemoteConnection* added =
                        nm_client_add_connection2_finish(NM_CLIENT(source), result, nullptr, &error);
                    if (!added) {
                        g_clear_error(&error);
                        return ctx->call->finish(RasError::CannotWritePhonebook);
                    }
                    g_object_unref(added);
                    ctx->self->records[ctx->name] = ctx->entry;
                    ctx->call->finish(0);
                },
                pending);
        }
    }

    // A record this process wrote wins. Otherwise a default record is filled in and only the
    // gateway and the default-route choice are read back from the profile.
    std::uint32_t readEntry(const std::string& name, RasEntryRecord& entry) {
        if (!ensureClient()) return RasError::CannotInitialize;
        NMRemoteConnection* remote = findProfile(name);
        if (!remote) return RasError::CannotFindPhonebookEntry;
        NMConnection* connection = NM_CONNECTION(remote);
        // The caller's size field is kept over the overwrite whenever it is non-zero.
        std::uint32_t size = entry.size;
        if (auto it = records.find(name); it != records.end()) {
            // Written by this process: libnm's copy may lag behind the last write.
            entry = it->second;
        } else {
            entry = RasEntryRecord{};
            fillCorvaneNetEntryRecord(entry, "", "", kEntryPlatformVersion);
            entry.localPhoneNumber = vpnDataItem(connection, "gateway");
            NMSettingIPConfig* ip4 = nm_connection_get_setting_ip4_config(connection);
            if (ip4 && nm_setting_ip_config_get_never_default(ip4)) {
                entry.options &= ~RasEntryOption::RemoteDefaultGateway;
            }
        }
        if (size) entry.size = size;
        std::string service = vpnServiceOf(connection);
        // The device type and name always come from the profile's current service, whichever
        // record was used.
        entry.deviceType = "vpn";
        entry.deviceName = service.empty() ? "" : deviceNameForService(service);
        return 0;
    }

    // Holds a reference on `remote`, dropped in onActivated or on the update error path, together
    // with the dial callback and the caller's Call.
    struct DialCtx {
        Impl* self;
        NMRemoteConnection* remote;
        DialCallback callback;
        std::shared_ptr<Call<RasConnHandle>> call;
    };

    // The steps run in order: client and agent, profile lookup, password to the agent, profile
    // rebuilt with the user name and updated in memory, settle wait, activation. The caller stays
    // blocked through all of them until onActivated finishes the Call.
    void startDial(const RasDialParams& params, DialCallback callback,
                   std::shared_ptr<Call<RasConnHandle>> call) {
        if (!ensureClient() || !ensureAgent()) return call->finish(RasError::CannotInitialize);
        NMRemoteConnection* remote = findProfile(params.entryName);
        if (!remote) return call->finish(RasError::CannotFindPhonebookEntry);
        const char* uuid = nm_connection_get_uuid(NM_CONNECTION(remote));
        // The agent keeps the password under the profile's UUID.
        secretAgentSetPassword(agent, uuid ? uuid : "", params.password);

        // The user name goes into the in-memory profile; the password stays with the agent.
        // The profile is rebuilt from the record last written here: libnm's copy may not
        // show that write yet.
        RasEntryRecord entry;
        if (auto it = records.find(params.entryName); it != records.end()) {
            entry = it->second;
        } else {
            // readEntry succeeds here, because the client is running and the profile was just
            // found.
            readEntry(params.entryName, entry);
        }
        NMConnection* profile = buildProfile(params.entryName, entry, NM_CONNECTION(remote));
        if (!profile) return call->finish(RasError::CannotWritePhonebook);
        if (NMSettingVpn* vpn = nm_connection_get_setting_vpn(profile)) {
            nm_setting_vpn_add_data_item(vpn, "user", params.userName.c_str());
        }
        GVariant* settings = nm_connection_to_dbus(profile, NM_CONNECTION_SERIALIZE_ALL);
        g_object_unref(profile);

        using Ctx = DialCtx;
        // The extra reference keeps the profile object alive until activation, even if
        // NetworkManager drops it in the meantime.
        auto* pending = new Ctx{this, NM_REMOTE_CONNECTION(g_object_ref(remote)), std::move(callback), call};
        nm_remote_connection_update2(
            remote, settings, NM_SETTINGS_UPDATE2_FLAG_IN_MEMORY_ONLY, nullptr, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* ctx = static_cast<Ctx*>(data);
                GError* error = nullptr;
                GVariant* out = nm_remote_connection_update2_finish(NM_REMOTE_CONNECTION(source), result, &error);
                if (out) g_variant_unref(out);
                if (error) {
                    g_error_free(error);
                    // A refused update is reported as a missing phonebook entry.
                    ctx->call->finish(RasError::CannotFindPhonebookEntry);
                    g_object_unref(ctx->remote);
                    delete ctx;
                    return;
                }
                ctx->self->activateAfterSettle(ctx);
            },
            pending);
    }

    // If the last VPN ended at least kVpnSettle ago, or none has ended yet, activation starts at
    // once. Otherwise a one-shot timer on this context waits the rest, rounded up by 1 ms. For
    // example, if 200.4 ms have passed, 299.6 ms remain, the cast gives 299, and the timer is set
    // for 300 ms. This wait counts toward the caller's kCallLimit.
    void activateAfterSettle(DialCtx* ctx) {
        auto since = std::chrono::steady_clock::now() - lastVpnEnd;
        if (since >= kVpnSettle) return activate(ctx);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kVpnSettle - since);
        GSource* timer = g_timeout_source_new(static_cast<guint>(wait.count()) + 1);
        g_source_set_callback(
            timer,
            [](gpointer data) -> gboolean {
                auto* pending = static_cast<DialCtx*>(data);
                pending->self->activate(pending);
                return G_SOURCE_REMOVE;
            },
            ctx, nullptr);
        g_source_attach(timer, context);
        g_source_unref(timer);
    }

    // From here onActivated owns ctx.
    void activate(DialCtx* ctx) {
        nm_client_activate_connection_async(client, NM_CONNECTION(ctx->remote), nullptr, nullptr,
                                            cancellable, onActivated, ctx);
    }

    // Why NetworkManager refused to activate the profile.
    Refusal refusalOf(const GError* error) const {
        // A VPN needs a network connection to run over: without a primary connection it is
        // refused whatever the error says ("Could not find source connection").
        if (!nm_client_get_primary_connection(client)) return Refusal::NoNetwork;
        // NM_MANAGER_ERROR by its name: libnm's header declares the quark function without C
        // linkage, so C++ cannot call it.
        if (error && error->domain == g_quark_from_static_string("nm-manager-error-quark")) {
            switch (error->code) {
                case NM_MANAGER_ERROR_UNKNOWN_CONNECTION: return Refusal::ProfileGone;
                case NM_MANAGER_ERROR_CONNECTION_NOT_AVAILABLE:
                case NM_MANAGER_ERROR_MISSING_PLUGIN: return Refusal::PluginMissing;
                default: break;
            }
        }
        // Any other error, including none at all, is Other.
        return Refusal::Other;
    }

    // ctx is freed on return, and the profile reference taken in startDial is dropped in every
    // case. A refusal becomes an error code through refusalOf.
    static void onActivated(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<DialCtx> ctx(static_cast<DialCtx*>(data));
        GError* error = nullptr;
        NMActiveConnection* active = nm_client_activate_connection_finish(NM_CLIENT(source), result, &error);
        g_object_unref(ctx->remote);
        Impl* self = ctx->self;
        if (!active) {
            std::uint32_t code = errorCodeOfRefusal(self->refusalOf(error));
            g_clear_error(&error);
            return ctx->call->finish(code);
        }
        // registerConn takes its own reference, so the one from the activation call is dropped.
        // The handle is published and the caller released before any step is reported, so the
        // callback may run while dial() is returning.
        Conn& conn = self->registerConn(active, true);
        g_object_unref(active);
        conn.callback = std::move(ctx->callback);
        ctx->call->out = conn.handle;
        ctx->call->finish(0);
        // Report the road so far: the activation may have moved on already.
        conn.roadIndex = 0;
        // The activation may already have moved on, so OpenPort is reported first and advance()
        // then catches up to the live VPN state.
        self->emit(conn, RasState::OpenPort, 0);
        if (conn.active) {
            self->advance(conn, vpnStateOf(conn.active),
                          static_cast<int>(nm_active_connection_get_state_reason(conn.active)));
        }
    }

    // For an own connection, a roadIndex of -1 reads as the first road state. Another program's
    // VPN that has failed or disconnected answers InvalidHandle.
    std::uint32_t status(RasConnHandle handle, RasConnStatus& out) {
        Conn* conn = find(handle);
        if (!conn || conn->ended || !conn->active) return RasError::InvalidHandle;
        if (conn->own) {
            out.state = dialRoad()[std::max(conn->roadIndex, 0)];
            out.error = conn->error;
        } else {
            int vpnState = vpnStateOf(conn->active);
            if (vpnState == kVpnFailed || vpnState == kVpnDisconnected) return RasError::InvalidHandle;
            int index = roadIndexOfVpnState(vpnState);
            out.state = dialRoad()[std::max(index, 0)];
            out.error = 0;
        }
        out.deviceType = "vpn";
        out.deviceName = conn->service.empty() ? "" : deviceNameForService(conn->service);
        return 0;
    }

    // Another program's VPN is registered the first time it is seen, so later enumerations give it
    // the same handle. Non-VPN connections and VPNs that have failed or disconnected are skipped.
    // Results are appended to `out`.
    std::uint32_t enumerate(std::vector<RasConnInfo>& out) {
        if (!ensureClient()) return RasError::CannotInitialize;
        const GPtrArray* actives = nm_client_get_active_connections(client);
        for (guint i = 0; i < actives->len; ++i) {
            auto* active = NM_ACTIVE_CONNECTION(g_ptr_array_index(actives, i));
            if (!NM_IS_VPN_CONNECTION(active)) continue;
            int vpnState = vpnStateOf(active);
            if (vpnState == kVpnFailed || vpnState == kVpnDisconnected) continue;
            Conn* conn = findByActive(active);
            if (!conn) conn = &registerConn(active, false);
            std::string name = conn->service.empty() ? "" : deviceNameForService(conn->service);
            out.push_back({conn->handle, conn->entryName, "vpn", name});
        }
        return 0;
    }

    // Uses the first IPv4 address. The server address is the address's "peer" attribute when that
    // is a string, otherwise the config's gateway, otherwise empty.
    std::uint32_t projection(RasConnHandle handle, RasIpProjection& out) {
        Conn* conn = find(handle);
        if (!conn || conn->ended || !conn->active) return RasError::InvalidHandle;
        NMIPConfig* ip4 = nm_active_connection_get_ip4_config(conn->active);
        GPtrArray* addresses = ip4 ? nm_ip_config_get_addresses(ip4) : nullptr;
        if (!addresses || addresses->len == 0) return RasError::ProjectionNotComplete;
        auto* address = static_cast<NMIPAddress*>(g_ptr_array_index(addresses, 0));
        out.error = 0;
        out.ipAddress = nm_ip_address_get_address(address);
        GVariant* peer = nm_ip_address_get_attribute(address, "peer");
        if (peer && g_variant_is_of_type(peer, G_VARIANT_TYPE_STRING)) {
            out.serverIpAddress = g_variant_get_string(peer, nullptr);
        } else if (const char* gateway = nm_ip_config_get_gateway(ip4)) {
            out.serverIpAddress = gateway;
        } else {
            out.serverIpAddress.clear();
        }
        return 0;
    }

    // The tunnel's interface name and the connection's age in milliseconds.
    std::uint32_t tunnel(RasConnHandle handle, std::pair<std::string, std::uint32_t>& out) {
        // The interface is the device whose IPv4 config has the same object path as the
        // connection's. When none matches, the name stays empty and the caller reads no counters.
        Conn* conn = find(handle);
        if (!conn || conn->ended || !conn->active) return RasError::InvalidHandle;
        NMIPConfig* ip4 = nm_active_connection_get_ip4_config(conn->active);
        if (ip4) {
            const GPtrArray* devices = nm_client_get_devices(client);
            for (guint i = 0; i < devices->len; ++i) {
                auto* device = NM_DEVICE(g_ptr_array_index(devices, i));
                NMIPConfig* own = nm_device_get_ip4_config(device);
                if (own && g_strcmp0(nm_object_get_path(NM_OBJECT(own)), nm_object_get_path(NM_OBJECT(ip4))) == 0) {
                    const char* iface = nm_device_get_ip_iface(device);
                    out.first = iface ? iface : "";
                    break;
                }
            }
        }
        // The age stays 0 until the connection has reached Connected.
        if (conn->connected) {
            auto age = std::chrono::steady_clock::now() - conn->connectedAt;
            out.second = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(age).count());
        }
        return 0;
    }
};

// The NetworkManager thread starts here, and it runs until this object is destroyed.
NmRemoteAccess::NmRemoteAccess() : impl(std::make_unique<Impl>()) {}

NmRemoteAccess::~NmRemoteAccess() = default;

// The posted body only checks that NetworkManager is reachable. The plugin list is then loaded on
// the calling thread, and each plugin's service becomes one "vpn" device.
std::uint32_t NmRemoteAccess::enumDevices(std::vector<RasDeviceInfo>& devices) {
    NoOutput none;
    std::uint32_t code = impl->invoke(none, [self = impl.get()](std::shared_ptr<Call<NoOutput>> call) {
        call->finish(self->ensureClient() ? 0 : RasError::CannotInitialize);
    });
    if (code) return code;
    // The installed VPN plugins are the devices.
    devices.clear();
    GSList* plugins = nm_vpn_plugin_info_list_load();
    for (GSList* it = plugins; it; it = it->next) {
        const char* service = nm_vpn_plugin_info_get_service(NM_VPN_PLUGIN_INFO(it->data));
        if (service) devices.push_back({"vpn", deviceNameForService(service)});
    }
    g_slist_free_full(plugins, g_object_unref);
    return 0;
}

std::uint32_t NmRemoteAccess::setEntryProperties(const std::string& name, const RasEntryRecord& entry) {
    // An empty name is refused before anything is posted.
    if (name.empty()) return RasError::InvalidParameter;
    NoOutput none;
    return impl->invoke(none, [self = impl.get(), name, entry](std::shared_ptr<Call<NoOutput>> call) {
        self->setEntry(name, entry, std::move(call));
    });
}

std::uint32_t NmRemoteAccess::getEntryProperties(const std::string& name, RasEntryRecord& entry) {
    // The caller's record goes into the Call so that readEntry keeps its size field; the caller's
    // record is replaced only on success.
    RasEntryRecord read = entry;
    std::uint32_t code = impl->invoke(read, [self = impl.get(), name, read](std::shared_ptr<Call<RasEntryRecord>> call) {
        call->out = read;
        call->finish(self->readEntry(name, call->out));
    });
    if (code == 0) entry = read;
    return code;
}

std::uint32_t NmRemoteAccess::deleteEntry(const std::string& name) {
    NoOutput none;
    return impl->invoke(none, [self = impl.get(), name](std::shared_ptr<Call<NoOutput>> call) {
        if (!self->ensureClient()) return call->finish(RasError::CannotInitialize);
        // The agent's stored password is cleared and the record forgotten before the profile is
        // looked up, so both happen even when the profile is missing.
        if (self->agent) secretAgentSetPassword(self->agent, "", "");
        self->records.erase(name);
        NMRemoteConnection* remote = self->findProfile(name);
        if (!remote) return call->finish(RasError::CannotFindPhonebookEntry);
        // The heap holder keeps the Call alive until the delete callback finishes it.
        auto* holder = new std::shared_ptr<Call<NoOutput>>(std::move(call));
        nm_remote_connection_delete_async(
            remote, self->cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Call<NoOutput>>> owned(static_cast<std::shared_ptr<Call<NoOutput>>*>(data));
                GError* error = nullptr;
                gboolean ok = nm_remote_connection_delete_finish(NM_REMOTE_CONNECTION(source), result, &error);
                g_clear_error(&error);
                (*owned)->finish(ok ? 0 : RasError::CannotWritePhonebook);
            },
            holder);
    });
}

std::uint32_t NmRemoteAccess::getEntryDialParams(RasDialParams& params) {
    // Only phoneNumber and userName are read from the profile; every other field, including the
    // password, is returned as passed in.
    RasDialParams filled = params;
    std::uint32_t code = impl->invoke(filled, [self = impl.get(), filled](std::shared_ptr<Call<RasDialParams>> call) {
        if (!self->ensureClient()) return call->finish(RasError::CannotInitialize);
        NMRemoteConnection* remote = self->findProfile(filled.entryName);
        if (!remote) return call->finish(RasError::CannotFindPhonebookEntry);
        call->out = filled;
        call->out.phoneNumber = vpnDataItem(NM_CONNECTION(remote), "gateway");
        call->out.userName = vpnDataItem(NM_CONNECTION(remote), "user");
        call->finish(0);
    });
    if (code == 0) params = filled;
    return code;
}

std::uint32_t NmRemoteAccess::dial(const RasDialParams& params, DialCallback callback, RasConnHandle& handle) {
    RasConnHandle dialed = 0;
    std::uint32_t code = impl->invoke(
        dialed, [self = impl.get(), params, callback](std::shared_ptr<Call<RasConnHandle>> call) {
            self->startDial(params, callback, std::move(call));
        });
    // The caller's handle is written only on success.
    if (code == 0) handle = dialed;
    return code;
}

std::uint32_t NmRemoteAccess::getConnectStatus(RasConnHandle handle, RasConnStatus& status) {
    RasConnStatus read;
    std::uint32_t code = impl->invoke(read, [self = impl.get(), handle](std::shared_ptr<Call<RasConnStatus>> call) {
        call->finish(self->status(handle, call->out));
    });
    if (code == 0) status = read;
    return code;
}

std::uint32_t NmRemoteAccess::hangUp(RasConnHandle handle) {
    NoOutput none;
    return impl->invoke(none, [self = impl.get(), handle](std::shared_ptr<Call<NoOutput>> call) {
        Impl::Conn* conn = self->find(handle);
        if (!conn || conn->ended || !conn->active) return call->finish(RasError::InvalidHandle);
        // Set before deactivation, so no further step or failure is reported to the dialer. The
        // call succeeds once NetworkManager has answered, whatever the answer; the Conn ends later
        // through the state signals.
        conn->hangUpRequested = true;
        auto* holder = new std::shared_ptr<Call<NoOutput>>(std::move(call));
        nm_client_deactivate_connection_async(
            self->client, conn->active, self->cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Call<NoOutput>>> owned(static_cast<std::shared_ptr<Call<NoOutput>>*>(data));
                GError* error = nullptr;
                nm_client_deactivate_connection_finish(NM_CLIENT(source), result, &error);
                g_clear_error(&error);  // already ending: the status tells the rest
                (*owned)->finish(0);
            },
            holder);
    });
}

std::uint32_t NmRemoteAccess::enumConnections(std::vector<RasConnInfo>& connections) {
    std::vector<RasConnInfo> found;
    std::uint32_t code = impl->invoke(found, [self = impl.get()](std::shared_ptr<Call<std::vector<RasConnInfo>>> call) {
        call->finish(self->enumerate(call->out));
    });
    if (code == 0) connections = std::move(found);
    return code;
}

std::uint32_t NmRemoteAccess::connectionNotification(RasConnHandle handle, std::shared_ptr<RasWatchEvent> event) {
    NoOutput none;
    return impl->invoke(none, [self = impl.get(), handle, event](std::shared_ptr<Call<NoOutput>> call) {
        Impl::Conn* conn = self->find(handle);
        if (!conn) return call->finish(RasError::InvalidHandle);
        // A known handle that has already ended sets the event at once, while an unknown handle is
        // refused.
        if (conn->ended) {
            event->set();  // it ended before the watch began
        } else {
            conn->watchers.push_back(event);
        }
        call->finish(0);
    });
}

std::uint32_t NmRemoteAccess::getProjectionInfo(RasConnHandle handle, RasIpProjection& projection) {
    RasIpProjection read;
    std::uint32_t code = impl->invoke(read, [self = impl.get(), handle](std::shared_ptr<Call<RasIpProjection>> call) {
        call->finish(self->projection(handle, call->out));
    });
    if (code == 0) projection = read;
    return code;
}

std::uint32_t NmRemoteAccess::getConnectionStatistics(RasConnHandle handle, RasStatistics& statistics) {
    std::pair<std::string, std::uint32_t> tunnel;
    std::uint32_t code = impl->invoke(
        tunnel, [self = impl.get(), handle](std::shared_ptr<Call<std::pair<std::string, std::uint32_t>>> call) {
            call->finish(self->tunnel(handle, call->out));
        });
    if (code) return code;
    RasStatistics s;
    // The duration comes from the NetworkManager thread; the counters stay zero when no tunnel
    // interface was found or its entry is missing.
    s.connectDuration = tunnel.second;
    // The kernel's counters of the tunnel interface.
    ifaddrs* list = nullptr;
    // getifaddrs and freeifaddrs run on the calling thread, outside the NetworkManager thread.
    if (!tunnel.first.empty() && getifaddrs(&list) == 0) {
        for (ifaddrs* it = list; it; it = it->ifa_next) {
            // The link entry carries the counters; a tunnel has no link address, so its
            // entry may come without one.
            if (!it->ifa_data || (it->ifa_addr && it->ifa_addr->sa_family != AF_PACKET)) continue;
            if (tunnel.first != it->ifa_name) continue;
            const auto* stats = static_cast<const rtnl_link_stats*>(it->ifa_data);
            s.bytesXmited = stats->tx_bytes;
            s.bytesRcved = stats->rx_bytes;
            s.framesXmited = stats->tx_packets;
            s.framesRcved = stats->rx_packets;
            break;
        }
        freeifaddrs(list);
    }
    statistics = s;
    return 0;
}

}  // namespace corvane
