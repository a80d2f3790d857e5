// The program's version information: the named string values and the fixed product version
// that the build compiles in (this platform has no version resources in program files).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A version-information block: its first translation (language id in the high 16 bits, code
// page in the low 16 bits), the fixed product version and the string values by query path
// ("\StringFileInfo\040904b0\ProductVersion").
struct VersionBlock {
    uint32_t translation = 0;
    std::array<uint16_t, 4> productVersion{};
    std::map<std::string, std::string> strings;
};

// The block of this program, filled from the build's values.
VersionBlock ProgramVersionBlock();

// Reads the version information of a program file. Only the running program carries a block.
class VersionInfo {
public:
    VersionInfo() = default;
    ~VersionInfo() { close(); }
    VersionInfo(const VersionInfo&) = delete;
    VersionInfo& operator=(const VersionInfo&) = delete;

    // True when `path` is the running program (its block and translation are then read).
    bool open(const std::string& path);
    // Takes `block` as the file's block (for callers that already hold one).
    void openBlock(VersionBlock block);
    void close();

    uint32_t translation() const { return translation_; }

    // The fixed product version as "%u,%u,%u,%u"; empty without a block.
    std::string productVersionText() const;
    // The value of `key` under `translation` (0: the block's own); empty when absent.
    std::string stringValue(std::string_view key, uint32_t translation = 0) const;

    std::string fileDescription() const { return stringValue("FileDescription"); }
    std::string fileVersion() const { return stringValue("FileVersion"); }
    std::string internalName() const { return stringValue("InternalName"); }
    std::string companyName() const { return stringValue("CompanyName"); }
    std::string legalCopyright() const { return stringValue("LegalCopyright"); }
    std::string originalFilename() const { return stringValue("OriginalFilename"); }
    std::string productName() const { return stringValue("ProductName"); }
    std::string productVersion() const { return stringValue("ProductVersion"); }

    // "\StringFileInfo\%08lx\%s" for a translation and a key.
    static std::string stringQueryPath(uint32_t translation, std::string_view key);

private:
    std::optional<VersionBlock> block_;
    uint32_t translation_ = 0;
};

// Shortcuts for the running program.
std::string ProgramProductVersion();      // "ProductVersion", e.g. "2.1.0.7"
std::string ProgramProductVersionText();  // e.g. "2,1,0,7"
std::string ProgramCompanyName();         // "CompanyName"

// The line printed for --version, e.g. "varnexcw 2.1.0.7".
std::string VersionLine();

}  // namespace corvane
