// A one-line edit in which Enter acts as Tab: it moves the focus on (so whatever checks the
// field on leaving runs) instead of pressing a dialog button.
#pragma once

#include <QLineEdit>

namespace corvane {

class CTabEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override;
};

}  // namespace corvane
