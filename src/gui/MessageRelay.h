// Posted messages into the window thread: a worker calls post() on any thread, the handler
// runs later on the thread that owns the relay, inside its event loop (also inside a
// message box's loop, as window messages do). Messages still queued when the relay is
// destroyed are dropped.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

#include "base/MessageTarget.h"

namespace corvane {

class MessageRelay final : public QObject, public MessageTarget {
public:
    using Handler = std::function<void(unsigned message, uintptr_t wParam, intptr_t lParam)>;

    explicit MessageRelay(Handler handler, QObject* parent = nullptr);

    void post(unsigned message, uintptr_t wParam, intptr_t lParam) override;

protected:
    bool event(QEvent* event) override;

private:
    Handler handler_;
};

}  // namespace corvane
