// One QApplication for a GUI test program, on the offscreen platform unless the run chose
// another. Register it once per program with ::testing::AddGlobalTestEnvironment.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace corvane::testing {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "gui-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace corvane::testing
