/*
 * A QObject that turns each post() into a custom Qt event sent to itself. The handler therefore
 * runs on the relay's own thread, whenever that thread's event loop delivers the event.
 */
#include "gui/MessageRelay.h"

#include <QCoreApplication>
#include <QEvent>

namespace corvane {

namespace {

// Registered once during static initialization, so PostedMessageEvent has an event type no other
// event uses.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent final : public QEvent {
public:
    PostedMessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam)
        : QEvent(kPostedMessage), message(message), wParam(wParam), lParam(lParam) {}
    const unsigned message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

}  // namespace

MessageRelay::MessageRelay(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

void MessageRelay::post(unsigned message, uintptr_t wParam, intptr_t lParam) {
    // postEvent is thread-safe and takes ownership of the event.
    QCoreApplication::postEvent(this, new PostedMessageEvent(message, wParam, lParam));
}

bool MessageRelay::event(QEvent* event) {
    // Every other event type gets QObject's own handling.
    if (event->type() != kPostedMessage) return QObject::event(event);
    const auto* posted = static_cast<PostedMessageEvent*>(event);
    // Without a handler the message is still consumed, because true is returned either way.
    if (handler_) handler_(posted->message, posted->wParam, posted->lParam);
    return true;
}

}  // namespace corvane
