// The authentication-server page: the built-in center hosts, or a center given by its
// public IPv4 address.
#pragma once

#include "options/COptPage.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace corvane {

class Prompt;

class COptAuthServer final : public COptPage {
public:
    static constexpr int kDefaultId = 1091;
    static constexpr int kSpecificId = 1094;
    static constexpr int kAddressLabelId = 1097;
    static constexpr int kAddressId = 1095;

    COptAuthServer(ConfigDocument& config, Prompt& prompt);

protected:
    void refresh() override;
    bool differs() override;
    bool write() override;

private:
    void enableAddress(bool enabled);

    Prompt& prompt_;
    QRadioButton* default_;
    QRadioButton* specific_;
    QLabel* addressLabel_;
    QLineEdit* address_;
};

}  // namespace corvane
