// The XDG autostart entry "varnexcw.desktop" in a user folder and the machine-wide folders.
// AutoStart.cpp runs these on the real folders; tests give their own.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class AutoStartFiles {
public:
    static constexpr const char* kEntryName = "varnexcw.desktop";

    AutoStartFiles(std::string userFolder, std::vector<std::string> machineFolders, std::string programPath);

    // $XDG_CONFIG_HOME/autostart (an absolute XDG_CONFIG_HOME only, else ~/.config/autostart),
    // "autostart" in every absolute folder of $XDG_CONFIG_DIRS in order (/etc/xdg when it
    // names none), and the running program.
    static AutoStartFiles ForCurrentUser();

    // Writes the user entry (replacing it whole); creates the folder when missing. Nothing
    // happens when the folder or the program path is unknown or the file cannot be written.
    void Write() const;
    // Removes the user entry, if any.
    void Delete() const;
    // Removes the machine-wide entries (where permitted), then writes or deletes the user
    // entry only when its presence differs from `wanted`. An entry that starts another copy
    // of the program counts as present and stays.
    void Sync(bool wanted) const;

    // A readable user entry that is not hidden ("Hidden=true" makes desktops treat an entry
    // as deleted).
    bool UserEntryPresent() const;
    std::string UserEntryPath() const;
    // The machine-wide entry paths, one per folder, in lookup order.
    std::vector<std::string> MachineEntryPaths() const;

    // The desktop entry text that starts `programPath`.
    static std::string EntryText(const std::string& programPath);
    // The Exec value for `programPath`: the path in double quotes, escaped so that no
    // character of the path can add arguments, field codes or lines to the entry.
    static std::string ExecValue(const std::string& programPath);

private:
    std::string userFolder_;
    std::vector<std::string> machineFolders_;
    std::string programPath_;
};

}  // namespace corvane
