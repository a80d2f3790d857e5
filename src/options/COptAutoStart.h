// The auto-start page: start with the desktop session, and connect silently at start (which
// needs a saved credential and start with the session).
#pragma once

#include "options/COptPage.h"

class QCheckBox;
class QLabel;

namespace corvane {

class COptAutoStart final : public COptPage {
public:
    static constexpr int kAutorunId = 1018;
    static constexpr int kSilentId = 1019;
    static constexpr int kSilentTextId = 1067;

    explicit COptAutoStart(ConfigDocument& config);

protected:
    void refresh() override;
    bool differs() override;
    bool write() override;

private:
    // Silent connection is offered only with a saved user and start with the session.
    void applyEnablingRule();

    QCheckBox* autorun_;
    QCheckBox* silent_;
    QLabel* silentText_;
};

}  // namespace corvane
