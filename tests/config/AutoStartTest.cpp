/*
 * Tests how the autostart desktop entry is written, replaced and removed, both through the free
 * functions that find the user and machine folders from XDG_CONFIG_HOME, HOME and XDG_CONFIG_DIRS
 * and through AutoStartFiles built with explicit folders and program path. The fixture creates a
 * temporary root per test that holds a user folder and a machine folder, so tests can point either
 * the environment or an AutoStartFiles at them. Expected entry text comes from EntryText for the
 * same program path, so results are compared byte for byte. Inode numbers tell a file that was
 * replaced by a new one from one left untouched.
 */
#include "config/AutoStart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/AutoStartFiles.h"
#include "config/Paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing parent folders first, so an entry can be placed where no folder exists yet.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Returns 0 when the file is missing, which never equals the inode of an existing file.
ino_t inode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A private folder per test with user and machine autostart folders inside.
class AutoStartFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-autostart-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so pattern names the created folder
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // root/config plays XDG_CONFIG_HOME and root/etc/xdg plays one XDG_CONFIG_DIRS entry, each
        // with its autostart folder inside.
        userFolder = root / "config" / "autostart";
        machineFolder = root / "etc" / "xdg" / "autostart";
        userEntry = userFolder / "varnexcw.desktop";
        machineEntry = machineFolder / "varnexcw.desktop";
    }
    void TearDown() override { fs::remove_all(root); }

    // Built from the fixture's folders rather than the environment, so tests using it do not
    // depend on the variables set by other tests.
    AutoStartFiles files() const {
        return AutoStartFiles(userFolder.string(), {machineFolder.string()}, ModulePath());
    }
    std::string ownEntry() const { return AutoStartFiles::EntryText(ModulePath()); }

    fs::path root, userFolder, machineFolder, userEntry, machineEntry;
};

TEST_F(AutoStartFolders, PublicOperationsFollowXdgConfigHome) {
    // Points the free functions' user folder at the fixture's config folder.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1), 0);
    WriteAutoStartEntry();  // creates the missing folder
    const std::string text = readFile(userEntry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName="), std::string::npos);
    EXPECT_NE(text.find("\nIcon=varnexcw\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"" + ModulePath() + "\"\n"), std::string::npos) << text;
    DeleteAutoStartEntry();
    EXPECT_FALSE(fs::exists(userEntry));
    // Deleting an entry that is not there must succeed quietly.
    DeleteAutoStartEntry();  // nothing to delete: no harm
    EXPECT_FALSE(fs::exists(userEntry));
}

TEST_F(AutoStartFolders, WithoutXdgConfigHomeTheHomeConfigFolderIsUsed) {
    ASSERT_EQ(unsetenv("XDG_CONFIG_HOME"), 0);
    // With XDG_CONFIG_HOME unset, the user folder becomes HOME/.config/autostart, here inside the
    // temporary root.
    ASSERT_EQ(setenv("HOME", root.c_str(), 1), 0);
    WriteAutoStartEntry();
    EXPECT_TRUE(fs::exists(root / ".config" / "autostart" / "varnexcw.desktop"));
    // A relative XDG_CONFIG_HOME is not valid and is ignored the same way.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", "relative", 1), 0);
    DeleteAutoStartEntry();
    EXPECT_FALSE(fs::exists(root / ".config" / "autostart" / "varnexcw.desktop"));
}

// Empty, unset or only relative values fall back to /etc/xdg; relative and empty segments are
// dropped, as in the "::" case, and the remaining folders keep their order.
TEST_F(AutoStartFolders, MachineFoldersAreEveryAbsoluteXdgConfigDirInOrder) {
    const std::string entry = "/autostart/varnexcw.desktop";
    struct Case {
        const char* dirs;  // nullptr: unset
        std::vector<std::string> paths;
    } cases[] = {
        {nullptr, {"/etc/xdg" + entry}},
        {"", {"/etc/xdg" + entry}},
        {"relative", {"/etc/xdg" + entry}},
        {"relative:/elsewhere", {"/elsewhere" + entry}},
        {"/opt/xdg:/etc/xdg", {"/opt/xdg" + entry, "/etc/xdg" + entry}},
        {"/usr/share/ubuntu/xdg::/etc/xdg/xdg-ubuntu:/etc/xdg",
         {"/usr/share/ubuntu/xdg" + entry, "/etc/xdg/xdg-ubuntu" + entry, "/etc/xdg" + entry}},
    };
    for (const Case& c : cases) {
        if (c.dirs) setenv("XDG_CONFIG_DIRS", c.dirs, 1); else unsetenv("XDG_CONFIG_DIRS");
        // ForCurrentUser reads the environment at each call, so every case sees its own value.
        EXPECT_EQ(AutoStartFiles::ForCurrentUser().MachineEntryPaths(), c.paths) << (c.dirs ? c.dirs : "unset");
    }
    // Sync removes the machine entry from every one of those folders, not only the first.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1), 0);
    const fs::path second = root / "vendor" / "xdg" / "autostart" / "varnexcw.desktop";
    // Two machine folders inside the temporary root, so deleting from them touches no real system
    // folder.
    ASSERT_EQ(setenv("XDG_CONFIG_DIRS", ((root / "etc" / "xdg").string() + ":" + (root / "vendor" / "xdg").string()).c_str(), 1), 0);
    writeFile(machineEntry, ownEntry());
    writeFile(second, ownEntry());
    SyncAutoStartEntry(false);
    EXPECT_FALSE(fs::exists(machineEntry));
    EXPECT_FALSE(fs::exists(second));
    // XDG_CONFIG_DIRS is unset again so later tests fall back to the default machine folders.
    unsetenv("XDG_CONFIG_DIRS");
}

// A user entry with Hidden=true is a deleted entry to the desktop, so it counts as absent.
TEST_F(AutoStartFolders, HiddenUserEntryCountsAsAbsent) {
    const std::string own = ownEntry();
    struct Case {
        const char* name;
        std::string text;
        bool present;
    } cases[] = {
        {"own entry", own, true},
        {"hidden", "[Desktop Entry]\nHidden=true\n", false},
        {"own entry hidden", own + "Hidden=true\n", false},
        {"spaces around", "[Desktop Entry]\nType=Application\nHidden = true \r\n", false},
        {"hidden false", own + "Hidden=false\n", true},
        {"other group", own + "[Desktop Action Quit]\nHidden=true\n", true},
        {"other key", own + "HiddenX=true\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(userEntry, c.text);
        // Only Hidden=true in the [Desktop Entry] group counts, with spaces and a trailing CR
        // tolerated; another group or another key leaves the entry present.
        EXPECT_EQ(files().UserEntryPresent(), c.present);
        // Sync(true) leaves a present entry as it is and writes the own entry over a hidden one.
        files().Sync(true);
        EXPECT_EQ(readFile(userEntry), c.present ? c.text : own);  // a hidden one is replaced
        writeFile(userEntry, c.text);
        // Sync(false) removes a present entry, while a hidden one already counts as absent and is
        // left in place.
        files().Sync(false);
        EXPECT_EQ(fs::exists(userEntry), c.present ? false : true);  // a hidden one may stay
    }
}

// Elsewhere is an entry whose Exec names another program path.
enum class Entry { Absent, Own, Elsewhere };

// wanted is the Sync argument, before the user entry's state, machineEntry whether a machine entry
// exists, after the expected user entry, and rewritten whether it must be a new file.
struct SyncCase {
    bool wanted;
    Entry before;
    bool machineEntry;
    Entry after;
    bool rewritten;
};

class AutoStartSync : public AutoStartFolders, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(AutoStartSync, PresenceFollowsTheSettingAndMachineEntryGoes) {
    const SyncCase& c = GetParam();
    const std::string elsewhere = AutoStartFiles::EntryText("/opt/other/varnexcw");
    if (c.before == Entry::Own) files().Write();
    if (c.before == Entry::Elsewhere) writeFile(userEntry, elsewhere);
    if (c.machineEntry) writeFile(machineEntry, elsewhere);
    const ino_t before = inode(userEntry);

    files().Sync(c.wanted);

    // Every case expects the machine entry gone, even when autostart is wanted.
    EXPECT_FALSE(fs::exists(machineEntry));
    switch (c.after) {
    case Entry::Absent: EXPECT_FALSE(fs::exists(userEntry)); break;
    case Entry::Own: EXPECT_EQ(readFile(userEntry), ownEntry()); break;
    case Entry::Elsewhere: EXPECT_EQ(readFile(userEntry), elsewhere); break;
    }
    // Inodes are compared only when the entry existed both before and after.
    if (c.before != Entry::Absent && c.after != Entry::Absent) {
        EXPECT_EQ(inode(userEntry) != before, c.rewritten);
    }
}

// Sync(true) keeps an entry that points elsewhere and adds one only where none was, while
// Sync(false) removes both the own entry and one that points elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoStartSync,
    ::testing::Values(SyncCase{true, Entry::Absent, false, Entry::Own, true},
                      SyncCase{true, Entry::Own, false, Entry::Own, false},
                      SyncCase{true, Entry::Elsewhere, false, Entry::Elsewhere, false},
                      SyncCase{false, Entry::Absent, false, Entry::Absent, false},
                      SyncCase{false, Entry::Own, false, Entry::Absent, false},
                      SyncCase{false, Entry::Elsewhere, false, Entry::Absent, false},
                      SyncCase{true, Entry::Absent, true, Entry::Own, true},
                      SyncCase{true, Entry::Own, true, Entry::Own, false},
                      SyncCase{false, Entry::Absent, true, Entry::Absent, false}));

// Unlike Sync, Write replaces an entry that names another program.
TEST_F(AutoStartFolders, WriteReplacesAnEntryThatPointsElsewhere) {
    writeFile(userEntry, AutoStartFiles::EntryText("/opt/other/varnexcw"));
    files().Write();
    EXPECT_EQ(readFile(userEntry), ownEntry());
    // No temporary file is left beside the entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(userFolder), fs::directory_iterator()), 1);
}

// A file named like the user folder makes every write fail; Write and Sync must then leave that
// file as it was.
TEST_F(AutoStartFolders, UnwritableFolderLeavesEverythingAsItWas) {
    // The user folder's place is taken by a file: nothing can be created there.
    writeFile(root / "config" / "autostart", "not a folder");
    files().Write();
    files().Sync(true);
    EXPECT_EQ(readFile(root / "config" / "autostart"), "not a folder");
    // An unknown program path writes nothing rather than an entry that starts nothing.
    AutoStartFiles(machineFolder.string(), {}, "").Write();
    EXPECT_FALSE(fs::exists(machineEntry));
}

// Inside the quotes, a double quote, backquote, dollar sign and backslash each get a backslash,
// and then every backslash is doubled again: a quote ends up as two backslashes plus the quote,
// and one backslash ends up as four. A percent sign is doubled, and a newline becomes a backslash
// followed by n.
TEST(AutoStartExec, PathIsQuotedAndCannotAddArguments) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/varnexcw", R"("/usr/bin/varnexcw")"},
        {"/opt/my apps/varnexcw", R"("/opt/my apps/varnexcw")"},
        {"/opt/a\"b/varnexcw", R"("/opt/a\\"b/varnexcw")"},
        {"/opt/$HOME`id`/x", R"("/opt/\\$HOME\\`id\\`/x")"},
        {"/opt/100%/x", R"("/opt/100%%/x")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
        {"/opt/new\nline", R"("/opt/new\nline")"},
    };
    for (const auto& c : cases) EXPECT_EQ(AutoStartFiles::ExecValue(c.path), c.exec) << c.path;
    // The entry stays one line per key whatever the path holds.
    const std::string text = AutoStartFiles::EntryText("/opt/new\nline");
    EXPECT_EQ(text.find("\nline"), std::string::npos);
}

}  // namespace
}  // namespace corvane
