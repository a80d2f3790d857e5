/*
 * Implements a NetworkManager secret agent as a GObject subclass of NMSecretAgentOld that holds
 * one UUID and password pair in a heap-allocated Secret. secretAgentSetPassword fills that pair.
 * When NetworkManager later calls get_secrets, the agent answers with the password only if the
 * connection's UUID matches and the VPN setting is the one asked for; otherwise it reports a
 * not-found error. Save and delete requests are acknowledged without storing or removing anything,
 * and finalize overwrites the password before freeing the Secret.
 */
#include "dialer/nm/NmSecretAgent.h"

#include <string>

namespace corvane::nm {
namespace {

struct Secret {
    std::string uuid;
    std::string password;

    // Overwrites the password's characters with zeros before clearing it, so the old text is not
    // left readable in the string's buffer. An empty uuid afterwards is what marks "no password
    // set".
    void forget() {
        password.assign(password.size(), '\0');
        password.clear();
        uuid.clear();
    }
};

struct CorvaneSecretAgent {
    NMSecretAgentOld parent;
    // Allocated in corvane_secret_agent_init and deleted in finalize, so it is owned by the agent
    // instance for its whole life.
    Secret* secret;
};

struct CorvaneSecretAgentClass {
    NMSecretAgentOldClass parent;
};

GType corvane_secret_agent_get_type();
G_DEFINE_TYPE(CorvaneSecretAgent, corvane_secret_agent, NM_TYPE_SECRET_AGENT_OLD)

CorvaneSecretAgent* asAgent(gpointer p) { return reinterpret_cast<CorvaneSecretAgent*>(p); }

void getSecrets(NMSecretAgentOld* self, NMConnection* connection, const char* /*connectionPath*/,
                const char* settingName, const char** /*hints*/, NMSecretAgentGetSecretsFlags /*flags*/,
                NMSecretAgentOldGetSecretsFunc callback, gpointer userData) {
    const Secret& secret = *asAgent(self)->secret;
    const char* uuid = nm_connection_get_uuid(connection);
    // With an empty stored UUID every request is refused. Any request for another profile, or for
    // a setting other than the VPN setting, gets the same error.
    if (secret.uuid.empty() || g_strcmp0(uuid, secret.uuid.c_str()) != 0 ||
        g_strcmp0(settingName, NM_SETTING_VPN_SETTING_NAME) != 0) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                            "no secrets for this connection");
        // The error stays owned here and is freed once the callback has returned.
        callback(self, connection, nullptr, error, userData);
        g_error_free(error);
        return;
    }
    // Builds the nesting a{sa{sv}}: the VPN setting holds an NM_SETTING_VPN_SECRETS entry, which
    // is an a{ss} map with the single key "password".
    GVariantBuilder vpnSecrets;
    g_variant_builder_init(&vpnSecrets, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&vpnSecrets, "{ss}", "password", secret.password.c_str());
    GVariantBuilder setting;
    g_variant_builder_init(&setting, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&setting, "{sv}", NM_SETTING_VPN_SECRETS, g_variant_builder_end(&vpnSecrets));
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    // Passing the open builder with the "{sa{sv}}" format lets GLib end that inner builder itself.
    g_variant_builder_add(&all, "{sa{sv}}", NM_SETTING_VPN_SETTING_NAME, &setting);
    // Sinking the floating result gives this function a real reference, which it releases after
    // the callback.
    GVariant* secrets = g_variant_ref_sink(g_variant_builder_end(&all));
    callback(self, connection, secrets, nullptr, userData);
    g_variant_unref(secrets);
}

// getSecrets always answers before it returns, so no request is ever pending and there is nothing
// to cancel.
void cancelGetSecrets(NMSecretAgentOld*, const char*, const char*) {}

void saveSecrets(NMSecretAgentOld* self, NMConnection* connection, const char*,
                 NMSecretAgentOldSaveSecretsFunc callback, gpointer userData) {
    callback(self, connection, nullptr, userData);  // nothing is kept beyond the dial
}

void deleteSecrets(NMSecretAgentOld* self, NMConnection* connection, const char*,
                   NMSecretAgentOldDeleteSecretsFunc callback, gpointer userData) {
    callback(self, connection, nullptr, userData);
}

void finalize(GObject* object) {
    // The Secret is wiped and freed before chaining up, while the instance is still whole.
    asAgent(object)->secret->forget();
    delete asAgent(object)->secret;
    G_OBJECT_CLASS(corvane_secret_agent_parent_class)->finalize(object);
}

void corvane_secret_agent_init(CorvaneSecretAgent* self) {
    self->secret = new Secret();
}

void corvane_secret_agent_class_init(CorvaneSecretAgentClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    NMSecretAgentOldClass* agent = NM_SECRET_AGENT_OLD_CLASS(klass);
    agent->get_secrets = getSecrets;
    agent->cancel_get_secrets = cancelGetSecrets;
    agent->save_secrets = saveSecrets;
    agent->delete_secrets = deleteSecrets;
}

}  // namespace

NMSecretAgentOld* secretAgentNew(GError** error) {
    gpointer agent = g_initable_new(corvane_secret_agent_get_type(), nullptr, error,
                                    NM_SECRET_AGENT_OLD_IDENTIFIER, "net.corvane.varnexcw",
                                    NM_SECRET_AGENT_OLD_AUTO_REGISTER, TRUE, nullptr);
    // g_initable_new returns null and fills error on failure. With
    // NM_SECRET_AGENT_OLD_AUTO_REGISTER set to TRUE, the agent registers itself.
    return agent ? NM_SECRET_AGENT_OLD(agent) : nullptr;
}

void secretAgentSetPassword(NMSecretAgentOld* agent, const std::string& uuid, const std::string& password) {
    Secret& secret = *asAgent(agent)->secret;
    // Forgetting first means an empty password or UUID leaves no secret at all, so every later
    // request is refused.
    secret.forget();
    if (password.empty() || uuid.empty()) return;
    secret.uuid = uuid;
    secret.password = password;
}

}  // namespace corvane::nm
