#pragma once

#include <QObject>
#include <QtTest/qtest.h>

// Runs the test functions of test as QTest::qExec does, and returns 77 where every one that
// ran was skipped (its tools, root or loop devices were missing here), so that CTest, told
// SKIP_RETURN_CODE 77, reports the test skipped instead of passed. A test of which some
// functions ran and passed returns 0 as usual, however many others skipped.
int execReportingSkips(QObject *test, int argc, char **argv);

// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN for such tests.
#define FOLVEX_TEST_MAIN_WRAPPER(TestObject, ...)                                                            \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return execReportingSkips(&tc, argc, argv);                                                          \
    }
#define FOLVEX_TEST_MAIN(TestObject) FOLVEX_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define FOLVEX_TEST_GUILESS_MAIN(TestObject)                                                                 \
    FOLVEX_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define FOLVEX_TEST_APPLESS_MAIN(TestObject) FOLVEX_TEST_MAIN_WRAPPER(TestObject)
