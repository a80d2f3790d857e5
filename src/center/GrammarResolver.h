// Resolves the external DTDs, entities and schemas a center reply names. Only files inside
// one folder (the program's) may be read: a reply must not make the client fetch URLs or
// read other files. A refused resource resolves to an empty text and is remembered, so the
// caller can reject the reply with a clear reason.
#pragma once

#include <string>

#include <xercesc/util/XMLEntityResolver.hpp>

namespace corvane {

class GrammarResolver : public xercesc::XMLEntityResolver {
public:
    explicit GrammarResolver(std::string folder);

    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;

    bool refused() const { return !refusedId_.empty(); }
    // Forgets a refusal, for the next document.
    void clear() { refusedId_.clear(); }
    const std::string& refusedId() const { return refusedId_; }

    // The file a system id names, relative ids taken from `baseUri`'s folder; empty when
    // it is not a file inside the allowed folder (or does not exist).
    std::string allowedPath(const std::string& systemId, const std::string& baseUri) const;

private:
    std::string folder_;  // canonical, without a trailing slash
    std::string refusedId_;
};

}  // namespace corvane
