/*
 * Builds this program's version block from compiled-in build values and serves it through
 * VersionInfo, which holds at most one block together with its translation. ProgramVersionBlock
 * stores each key under a query path made from the block's translation, and stringValue rebuilds
 * that same path to find a key. open installs a freshly built block only for the running
 * executable. The Program shortcuts read build values directly, except ProgramProductVersionText,
 * which formats through a temporary VersionInfo.
 */
#include "system/VersionInfo.h"

#include <filesystem>
#include <system_error>

#include "base/BuildSettings.h"
#include "base/MessageFormat.h"
#include "system/VersionValues.h"

namespace corvane {

namespace {

// Every built block gets exactly these eight keys; a key builtValue does not know would be stored
// with an empty value.
constexpr const char* kKeys[] = {"FileDescription", "FileVersion",      "InternalName",
                                 "CompanyName",     "LegalCopyright",   "OriginalFilename",
                                 "ProductName",     "ProductVersion"};

std::string builtValue(std::string_view key) {
    namespace v = version_values;
    if (key == "FileDescription") return v::kFileDescription;
    // Both version keys take the build's product version text, so fileVersion and productVersion
    // always agree.
    if (key == "FileVersion" || key == "ProductVersion") return std::string(build::kProductVersion);
    if (key == "InternalName") return v::kInternalName;
    if (key == "CompanyName") return v::kCompanyName;
    if (key == "LegalCopyright") return v::kLegalCopyright;
    if (key == "OriginalFilename") return v::kOriginalFilename;
    if (key == "ProductName") return v::kProductName;
    return {};
}

}  // namespace

VersionBlock ProgramVersionBlock() {
    VersionBlock block;
    block.translation = version_values::kTranslation;
    block.productVersion = {static_cast<uint16_t>(build::kVersionMajor),
                            static_cast<uint16_t>(build::kVersionMinor),
                            static_cast<uint16_t>(build::kVersionPatch),
                            static_cast<uint16_t>(build::kVersionTweak)};
    for (const char* key : kKeys)
        block.strings[VersionInfo::stringQueryPath(block.translation, key)] = builtValue(key);
    return block;
}

bool VersionInfo::open(const std::string& path) {
    // Closing first means a failed open leaves no block from an earlier one.
    close();
    std::error_code error;
    // Only the running program has version information; any other file, or one that
    // cannot be examined, has none.
    if (path.empty() || !std::filesystem::equivalent(path, "/proc/self/exe", error) || error)
        return false;
    openBlock(ProgramVersionBlock());
    return true;
}

void VersionInfo::openBlock(VersionBlock block) {
    translation_ = block.translation;
    block_ = std::move(block);
}

void VersionInfo::close() {
    block_.reset();
    translation_ = 0;
}

std::string VersionInfo::productVersionText() const {
    if (!block_) return {};
    const auto& v = block_->productVersion;
    return stringPrintf("%u,%u,%u,%u", unsigned{v[0]}, unsigned{v[1]}, unsigned{v[2]},
                        unsigned{v[3]});
}

std::string VersionInfo::stringValue(std::string_view key, uint32_t translation) const {
    if (!block_) return {};
    // A translation of 0 falls back to the block's own, so with a block translation of 0x040904b0,
    // stringValue(key) and stringValue(key, 0x040904b0) look up the same path.
    auto found = block_->strings.find(stringQueryPath(translation ? translation : translation_, key));
    return found == block_->strings.end() ? std::string() : found->second;
}

std::string VersionInfo::stringQueryPath(uint32_t translation, std::string_view key) {
    // %08lx gives eight lower-case hex digits, e.g. 0x409 becomes 00000409.
    return stringPrintf("\\StringFileInfo\\%08lx\\", static_cast<unsigned long>(translation)) +
           std::string(key);
}

std::string ProgramProductVersion() { return builtValue("ProductVersion"); }

std::string ProgramProductVersionText() {
    VersionInfo info;
    info.openBlock(ProgramVersionBlock());
    return info.productVersionText();
}

std::string ProgramCompanyName() { return builtValue("CompanyName"); }

std::string VersionLine() {
    return std::string(version_values::kInternalName) + " " + ProgramProductVersion();
}

}  // namespace corvane
