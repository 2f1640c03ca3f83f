#include "qtapp.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

namespace {

QApplication *gpApp = nullptr;

// Once windows were shown, Qt's own exit-time clean-up must not meet the
// application half torn down.
struct TAppEnvironment : ::testing::Environment
{
    void TearDown() override
    {
        delete gpApp;
        gpApp = nullptr;
    }
};

::testing::Environment *const gpAppEnvironment = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

} // namespace

QApplication &TestApp()
{
    static int argc = 1;
    static char aName[] = "glimmet_gui_tests";
    static char *argv[] = { aName, nullptr };
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!gpApp)
        gpApp = new QApplication(argc, argv);
    return *gpApp;
}
