// A NetworkManager secret agent that hands the dial's password to NetworkManager when it
// asks for the VPN secrets of a profile this process dials, so the password never becomes
// part of a stored profile. GLib code: include only from translation units without Qt.
#pragma once

#include <NetworkManager.h>
#include <nm-secret-agent-old.h>

#include <string>

namespace corvane::nm {

// Creates and registers the agent on the calling thread's default main context.
NMSecretAgentOld* secretAgentNew(GError** error);

// Sets (or, with an empty password, forgets) the password given for the profile `id`.
void secretAgentSetPassword(NMSecretAgentOld* agent, const std::string& id, const std::string& password);

}  // namespace corvane::nm
