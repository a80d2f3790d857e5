// The XDG autostart entry "varnexcw.desktop" in a user folder and a machine-wide folder.
// AutoStart.cpp runs these on the real folders; tests give their own.
#pragma once

#include <string>

namespace corvane {

class AutoStartFiles {
public:
    static constexpr const char* kEntryName = "varnexcw.desktop";

    AutoStartFiles(std::string userFolder, std::string machineFolder, std::string programPath);

    // $XDG_CONFIG_HOME/autostart (an absolute XDG_CONFIG_HOME only, else ~/.config/autostart),
    // /etc/xdg/autostart and the running program.
    static AutoStartFiles ForCurrentUser();

    // Writes the user entry (replacing it whole); creates the folder when missing. Nothing
    // happens when the folder or the program path is unknown or the file cannot be written.
    void Write() const;
    // Removes the user entry, if any.
    void Delete() const;
    // Removes the machine-wide entry (when permitted), then writes or deletes the user entry
    // only when its presence differs from `wanted`. An entry that starts another copy of the
    // program counts as present and stays.
    void Sync(bool wanted) const;

    bool UserEntryPresent() const;
    std::string UserEntryPath() const;
    std::string MachineEntryPath() const;

    // The desktop entry text that starts `programPath`.
    static std::string EntryText(const std::string& programPath);
    // The Exec value for `programPath`: the path in double quotes, escaped so that no
    // character of the path can add arguments, field codes or lines to the entry.
    static std::string ExecValue(const std::string& programPath);

private:
    std::string userFolder_;
    std::string machineFolder_;
    std::string programPath_;
};

}  // namespace corvane
