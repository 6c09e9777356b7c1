// Test entry point: a QApplication (offscreen in CI) for every test program.
#include "runtime/DetachedThread.h"
#include "support/TestSupport.h"

#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // A worker a test left behind (a cell still being drawn, a list still
    // being saved) gets a while to end with the application it uses still
    // there: it met the application's destruction under a loaded machine.
    const bool waited = kavio::BackgroundThreadsRunning() > 0;
    kavio::test::SettleWorkers(0, 5000);
    // A thread is counted out when its body returns, before its thread-local
    // data (Qt's among them) is let go.
    if (waited) QThread::msleep(100);
    return code;
}
