/*
 * Maps connection states to a string id and a progress-bar position through one static table,
 * searched linearly. Dialing steps get positions 1 to 10, with Connected at 10; states with no
 * place on the bar carry -1. Texts are looked up in the current language, with English as the
 * fallback.
 */
#include "dialer/RasStateTable.h"

#include "base/Strings.h"
#include "dialer/RasTypes.h"

namespace corvane {

namespace {

// STATE_HUNG_UP and STATE_CONNECTION_LOST share one text id, so both show the same text.
const RasStateRow kRows[] = {
    {RasState::Connected, 9101, 10},
    {RasState::Disconnected, 9102, -1},
    {RasState::OpenPort, 9103, 1},
    {RasState::PortOpened, 9104, 2},
    {RasState::ConnectDevice, 9105, 3},
    {RasState::DeviceConnected, 9106, 4},
    {RasState::AllDevicesConnected, 9107, 5},
    {RasState::Authenticate, 9108, 6},
    {RasState::AuthNotify, 9109, -1},
    {RasState::AuthRetry, 9110, -1},
    {RasState::AuthCallback, 9111, -1},
    {RasState::AuthChangePassword, 9112, -1},
    {RasState::AuthProject, 9113, 7},
    {RasState::AuthLinkSpeed, 9114, -1},
    {RasState::AuthAck, 9115, -1},
    {RasState::ReAuthenticate, 9116, -1},
    {RasState::Authenticated, 9117, 9},
    {RasState::PrepareForCallback, 9118, -1},
    {RasState::WaitForModemReset, 9119, -1},
    {RasState::WaitForCallback, 9120, -1},
    {RasState::Projected, 9121, 8},
    {RasState::StartAuthentication, 9122, -1},
    {RasState::CallbackComplete, 9123, -1},
    {RasState::LogonNetwork, 9124, -1},
    {RasState::SubEntryConnected, 9125, -1},
    {RasState::SubEntryDisconnected, 9126, -1},
    {RasState::Interactive, 9127, -1},
    {RasState::RetryAuthentication, 9128, -1},
    {RasState::CallbackSetByCaller, 9129, -1},
    {RasState::PasswordExpired, 9130, -1},
    {STATE_HUNG_UP, 9131, -1},
    {STATE_CONNECTION_LOST, 9131, -1},
    {-1, -1, -1},
};

const RasStateRow* findRow(int state) {
    // The search stops only at a row whose state and textId are both -1, so no real row may carry
    // both.
    for (const RasStateRow* row = kRows; row->state != -1 || row->textId != -1; ++row) {
        if (row->state == state) return row;
    }
    return nullptr;
}

}  // namespace

const RasStateRow* rasStateTable() { return kRows; }

std::optional<std::string> rasStateText(int state) {
    const RasStateRow* row = findRow(state);
    if (!row) return std::nullopt;
    auto text = findString(static_cast<unsigned>(row->textId), currentLanguage());
    // When the id has no text in the current language, English is tried; an empty text then counts
    // as no text.
    if (!text) text = findString(static_cast<unsigned>(row->textId), Language::English);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

int rasStateProgress(int state) {
    const RasStateRow* row = findRow(state);
    // For example Projected gives 8 and AuthNotify -1. An unknown state also gives -1, so callers
    // cannot tell the two cases apart.
    return row ? row->progress : -1;
}

}  // namespace corvane
