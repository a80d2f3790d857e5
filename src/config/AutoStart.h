// The desktop auto-start entry that mirrors the "autorun enabled" setting.
#pragma once

namespace corvane {

void WriteAutoStartEntry();
void DeleteAutoStartEntry();
void SyncAutoStartEntry(bool wanted);

}  // namespace corvane
