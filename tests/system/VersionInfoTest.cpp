/*
 * Tests VersionInfo, which reads a file's version block and exposes a numeric product version, a
 * translation, and string values keyed by translation. Opening a file without such a block, a
 * missing file or an empty path fails and leaves every accessor at zero or empty. The running test
 * binary must carry the values from the build settings, and close returns it to the empty state.
 * openBlock lets a block built in memory stand in for another file's block.
 */
#include "system/VersionInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/BuildSettings.h"
#include "base/MessageFormat.h"

namespace corvane {
namespace {

// The string keys every built version block is expected to fill; a file without a block must read
// each of them as empty.
const char* const kKeys[] = {"FileDescription", "FileVersion",      "InternalName", "CompanyName",
                             "LegalCopyright",  "OriginalFilename", "ProductName",  "ProductVersion"};

TEST(VersionInfo, FileWithoutVersionInformationHasNoValues) {
    // The process id goes into the name so that parallel test runs do not share the same temporary
    // file.
    auto path = std::filesystem::temp_directory_path() /
                ("corvane-version-" + std::to_string(getpid()) + ".txt");
    std::ofstream(path) << "no version here";
    VersionInfo info;
    EXPECT_FALSE(info.open(path.string()));
    EXPECT_FALSE(info.open((path.string() + ".missing")));
    EXPECT_FALSE(info.open(""));
    EXPECT_EQ(info.translation(), 0u);
    EXPECT_EQ(info.productVersionText(), "");
    for (const char* key : kKeys) EXPECT_EQ(info.stringValue(key), "") << key;
    EXPECT_EQ(info.productVersion(), "");
    std::filesystem::remove(path);
}

TEST(VersionInfo, RunningProgramCarriesTheBuildsValues) {
    VersionInfo info;
    ASSERT_TRUE(info.open("/proc/self/exe"));
    EXPECT_EQ(info.translation(), 0x040904B0u);
    EXPECT_EQ(info.productVersionText(),
              stringPrintf("%u,%u,%u,%u", build::kVersionMajor, build::kVersionMinor,
                           build::kVersionPatch, build::kVersionTweak));
    EXPECT_EQ(info.productVersion(), std::string(build::kProductVersion));
    EXPECT_EQ(info.fileVersion(), std::string(build::kProductVersion));
    for (const char* key : kKeys) EXPECT_FALSE(info.stringValue(key).empty()) << key;
    EXPECT_EQ(info.stringValue("NoSuchKey"), "");
    // A translation the block lacks finds nothing; the block's own finds the value.
    EXPECT_EQ(info.stringValue("ProductVersion", 0x041204B0u), "");
    EXPECT_EQ(info.stringValue("ProductVersion", 0x040904B0u), info.productVersion());

    EXPECT_EQ(ProgramProductVersion(), info.productVersion());
    EXPECT_EQ(ProgramProductVersionText(), info.productVersionText());
    EXPECT_EQ(ProgramCompanyName(), info.companyName());
    // The version line is the program name followed by a space and the build's product version
    // string.
    EXPECT_EQ(VersionLine(), "varnexcw " + std::string(build::kProductVersion));

    // After close, the accessors fall back to the same zero and empty values as a failed open.
    info.close();
    EXPECT_EQ(info.translation(), 0u);
    EXPECT_EQ(info.productVersion(), "");
    EXPECT_EQ(info.productVersionText(), "");
}

// The translation is written as eight lowercase hex digits with leading zeros, so 0x1 becomes
// 00000001.
TEST(VersionInfo, QueryPathUsesEightLowerCaseHexDigits) {
    EXPECT_EQ(VersionInfo::stringQueryPath(0x040904B0u, "ProductVersion"),
              "\\StringFileInfo\\040904b0\\ProductVersion");
    EXPECT_EQ(VersionInfo::stringQueryPath(0x1u, "X"), "\\StringFileInfo\\00000001\\X");
}

TEST(VersionInfo, BlockOfAnotherFileIsReadThroughItsOwnTranslation) {
    VersionBlock block;
    block.translation = 0x041204B5u;
    block.productVersion = {1, 2, 3, 4};
    block.strings[VersionInfo::stringQueryPath(block.translation, "CompanyName")] = "Acme";
    VersionInfo info;
    info.openBlock(block);
    EXPECT_EQ(info.productVersionText(), "1,2,3,4");
    EXPECT_EQ(info.companyName(), "Acme");
    // The numeric product version and the ProductVersion string are separate. This block sets only
    // the numbers and a CompanyName string, so productVersion reads empty.
    EXPECT_EQ(info.productVersion(), "");

    // Reopening replaces the earlier block. The text follows the new numbers, each printed in
    // decimal and joined by commas.
    block.productVersion = {65535, 0, 65535, 1};
    info.openBlock(block);
    EXPECT_EQ(info.productVersionText(), "65535,0,65535,1");
}

}  // namespace
}  // namespace corvane
