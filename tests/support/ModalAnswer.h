// Answering modal windows from a test: the answer runs inside the modal window's own event
// loop, as soon as a window of the expected type is the active modal one.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <functional>

namespace corvane::testing {

// Runs `answer` on the next modal window of type T once it is up. Each try waits for the
// event loop to come round again; the answer itself decides how the window closes. A window
// the answer left open fails the test and is closed, so the test never hangs in it.
template <typename T>
void whenModal(std::function<void(T*)> answer) {
    QTimer::singleShot(0, qApp, [answer] {
        if (T* modal = dynamic_cast<T*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
            // Keys and focus go to the active window, as they do for a person.
            modal->windowHandle()->requestActivate();
            EXPECT_TRUE(QTest::qWaitFor([modal] { return modal->isActiveWindow(); })) << "the window did not become active";
            answer(modal);
            if (modal->isVisible()) {
                ADD_FAILURE() << "the answer left " << modal->metaObject()->className() << " open";
                if (auto* dialog = dynamic_cast<QDialog*>(modal)) dialog->reject();
            }
        } else {
            whenModal<T>(answer);
        }
    });
}

}  // namespace corvane::testing
