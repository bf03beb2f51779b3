#include "support/ChildSanitizerLogs.h"
#include "support/SharedStateCheck.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>

// Listing tests must not need an event loop or the test environment.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return RUN_ALL_TESTS();
    }
    const quillpane::test::ChildSanitizerLogs childLogs;
    QCoreApplication app(argc, argv);
    quillpane::test::SharedStateCheck::install();
    const int status = RUN_ALL_TESTS();
    return childLogs.report() ? status : 1;
}
