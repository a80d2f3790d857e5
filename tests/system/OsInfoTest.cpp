/*
 * Checks the operating-system helpers: the mapping from platform id, major and minor version and
 * build number to a numeric kind and its name, reading PRETTY_NAME out of os-release text, turning
 * a kernel release string into a build number, and the process-wide record of the running system.
 * The classification table runs row by row as a parameterized suite. The running-system test
 * compares the record against uname directly.
 */
#include "system/OsInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace corvane {
namespace {

// One table row: the four version inputs, then the expected kind code and name.
struct OsRow {
    unsigned platformId, major, minor, build;
    int code;
    const char* name;
};

class OsClassification : public ::testing::TestWithParam<OsRow> {};

TEST_P(OsClassification, KindAndName) {
    const OsRow& row = GetParam();
    const int code = ClassifyWindowsVersion(row.platformId, row.major, row.minor, row.build);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(OsKindName(code), row.name);
}

// Rows sit on both sides of each boundary. On platform 1 with minor 0, builds 949, 950 and 951
// give unknown, 1 and 2; with minor 10, builds 1997, 1998, 1999 and 2183 give unknown, 4, 5 and 6.
// Major 5 on platform 1 and 6.0 or 10.0 on platform 2 are unknown. In the masked row, 0x04000000 |
// 950 keeps 950 in its low 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, OsClassification,
    ::testing::Values(
        OsRow{1, 4, 0, 950, 1, "Windows 95"}, OsRow{1, 4, 0, 949, 0, "unknown Windows version"},
        OsRow{1, 4, 0, 951, 2, "Windows 95 SP1"}, OsRow{1, 4, 3, 1080, 2, "Windows 95 SP1"},
        OsRow{1, 4, 3, 1081, 3, "Windows 95 OSR2"},
        // Only the low 16 bits of the build count (the 9x family keeps the version above).
        OsRow{1, 4, 0, 0x04000000u | 950, 1, "Windows 95"},
        OsRow{1, 4, 10, 1998, 4, "Windows 98"}, OsRow{1, 4, 10, 1997, 0, "unknown Windows version"},
        OsRow{1, 4, 10, 1999, 5, "Windows 98 SP1"}, OsRow{1, 4, 10, 2000, 5, "Windows 98 SP1"},
        OsRow{1, 4, 10, 2182, 5, "Windows 98 SP1"}, OsRow{1, 4, 10, 2183, 6, "Windows 98 SE"},
        OsRow{1, 4, 10, 2222, 6, "Windows 98 SE"}, OsRow{1, 4, 90, 3000, 7, "Windows ME"},
        OsRow{1, 4, 50, 3000, 0, "unknown Windows version"},
        OsRow{1, 5, 0, 950, 0, "unknown Windows version"},
        OsRow{2, 3, 51, 1057, 101, "Windows NT 3.51"}, OsRow{2, 4, 0, 1381, 102, "Windows NT 4"},
        OsRow{2, 5, 0, 2195, 103, "Windows 2000"}, OsRow{2, 5, 1, 2600, 104, "Windows XP"},
        OsRow{2, 5, 2, 3790, 105, "Windows Server 2003"},
        OsRow{2, 6, 0, 6000, 0, "unknown Windows version"},
        OsRow{2, 10, 0, 19045, 0, "unknown Windows version"},
        OsRow{3, 7, 9, 1, 201, "Windows CE"}, OsRow{0, 6, 1, 601, 0, "unknown Windows version"}));

// Codes no row produces, such as 8 or -1, map to the unknown name.
TEST(OsKindName, CodesOutsideTheTableAreUnknown) {
    EXPECT_EQ(OsKindName(8), "unknown Windows version");
    EXPECT_EQ(OsKindName(-1), "unknown Windows version");
}

// Double-quoted values lose their backslash escapes, single-quoted ones keep them as written, and
// a trailing carriage return is dropped. Commented-out or longer keys do not match, the last
// PRETTY_NAME wins, and empty text gives an empty name.
TEST(OsRelease, PrettyNameParsing) {
    struct Case {
        const char* text;
        const char* pretty;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME=Plain\n", "Plain"},
        {"PRETTY_NAME='Single quoted \\ kept'\n", "Single quoted \\ kept"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\r\n", "Say \"hi\" $HOME"},
        {"NAME=x\n#PRETTY_NAME=comment\nXPRETTY_NAME=no\n", ""},
        {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"\n", "second"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseOsReleasePrettyName(c.text), c.pretty) << c.text;
}

// Major times 100 plus minor: 6.1.0-18-amd64 gives 6*100+1 = 601, and 5.15.0 gives 515. A release
// with no number after its first dot gives 0.
TEST(OsRelease, KernelBuildNumber) {
    EXPECT_EQ(KernelBuildNumber("6.1.0-18-amd64"), 601u);
    EXPECT_EQ(KernelBuildNumber("5.15.0"), 515u);
    EXPECT_EQ(KernelBuildNumber("6.12"), 612u);
    EXPECT_EQ(KernelBuildNumber("linux"), 0u);
    EXPECT_EQ(KernelBuildNumber("6"), 0u);
    EXPECT_EQ(KernelBuildNumber("6."), 0u);
    EXPECT_EQ(KernelBuildNumber(""), 0u);
}

TEST(OsRecord, RunningSystemIsDescribedByKernelAndOsRelease) {
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    const OsVersionRecord& record = CurrentOsRecord();
    EXPECT_EQ(&record, &CurrentOsRecord());  // one process-wide copy
    // The service-pack text is the full kernel release, and the build number is derived from it by
    // the rule tested above.
    EXPECT_EQ(OsServicePack(), names.release);
    EXPECT_EQ(OsBuildNumber(), KernelBuildNumber(names.release));
    EXPECT_GT(record.majorVersion, 0u);
    EXPECT_FALSE(OsName().empty());
    // Whatever its numbers, the running system's record classifies as unknown.
    EXPECT_EQ(ClassifyWindowsVersion(record.platformId, record.majorVersion, record.minorVersion,
                                     record.buildNumber),
              OS_UNKNOWN);
}

}  // namespace
}  // namespace corvane
