// A NetworkManager secret agent that hands the dial's password to NetworkManager when it
// asks for the VPN secrets of the one profile this process dials, so the password never
// becomes part of a stored profile. It answers only for that profile, recognised by its UUID
// (a name can be given to any profile). GLib code: include only from translation units
// without Qt.
#pragma once

#include <NetworkManager.h>
#include <nm-secret-agent-old.h>

#include <string>

namespace corvane::nm {

// Creates and registers the agent on the calling thread's default main context.
NMSecretAgentOld* secretAgentNew(GError** error);

// Sets the password for the profile with UUID `uuid`, replacing any earlier one; an empty
// password forgets it.
void secretAgentSetPassword(NMSecretAgentOld* agent, const std::string& uuid, const std::string& password);

}  // namespace corvane::nm
