/*
 * Confines the parser's external grammar loads to one folder. The constructor canonicalizes that
 * folder, and allowedPath turns a system id into a canonical file path and checks that it lies
 * below the folder. resolveEntity, which the parser calls for each external resource, opens an
 * allowed file or hands back an empty source and remembers the first refused id until clear.
 */
#include "center/GrammarResolver.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include "center/XercesText.h"

namespace corvane {
namespace {

std::string canonical(const std::string& path) {
    // realpath resolves symlinks and "..", so a path cannot leave the folder through them; it
    // fails for a missing file, and the resulting empty string is treated as refused.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The path part of a "file:" URL or a plain path; empty for any other scheme.
std::string localPath(const std::string& id) {
    if (id.rfind("file://", 0) == 0) {
        std::string rest = id.substr(7);
        if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
        return rest.empty() || rest.front() != '/' ? std::string() : rest;
    }
    if (id.rfind("file:", 0) == 0) return id.substr(5);
    // A scheme is letters, digits, "+", "-" or "." before the first ":".
    size_t colon = id.find(':');
    size_t slash = id.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return {};
    return id;
}

}  // namespace

GrammarResolver::GrammarResolver(std::string folder) {
    folder_ = canonical(folder);
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string GrammarResolver::allowedPath(const std::string& systemId, const std::string& baseUri) const {
    if (folder_.empty() || systemId.empty()) return {};
    std::string path = localPath(systemId);
    if (path.empty()) return {};
    if (path.front() != '/') {
        std::string base = localPath(baseUri);
        std::filesystem::path dir = base.empty() || base.front() != '/'
                                        ? std::filesystem::path(folder_)
                                        : std::filesystem::path(base).parent_path();
        path = (dir / path).string();
    }
    std::string real = canonical(path);
    // The path must be longer than the folder, start with it and have a slash right after it, so
    // with folder /opt/app both /opt/app itself and /opt/apps/x.dtd are refused.
    if (real.size() <= folder_.size() + 1 || real.compare(0, folder_.size(), folder_) != 0 ||
        real[folder_.size()] != '/')
        return {};
    return real;
}

xercesc::InputSource* GrammarResolver::resolveEntity(xercesc::XMLResourceIdentifier* resource) {
    std::string systemId = FromXml(resource->getSystemId());
    std::string path = allowedPath(systemId, FromXml(resource->getBaseURI()));
    if (path.empty()) {
        if (refusedId_.empty()) {
            std::string id = systemId.empty() ? FromXml(resource->getPublicId()) : systemId;
            // When the resource carries neither id, "?" is stored so refused() still reports the
            // refusal.
            refusedId_ = id.empty() ? std::string(1, '?') : std::move(id);
        }
        static const XMLByte kNothing[] = {0};
        // An empty buffer lets the parser read no grammar at all instead of fetching the resource
        // itself; the static byte is not adopted.
        return new xercesc::MemBufInputSource(kNothing, 0, resource->getSystemId(), false);
    }
    std::u16string file = ToXml(path);
    return new xercesc::LocalFileInputSource(file.c_str());
}

}  // namespace corvane
