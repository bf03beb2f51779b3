/*
 * Checks that ChildSanitizerLogs, while it lives, adds a log_path to each sanitizer option
 * variable already set, so sanitized child processes write their reports to files, and that
 * report() prints any such report and returns false, or returns true when none was written.
 * ScopedVariable sets a variable for the test's scope, or unsets it when given nullopt.
 */
#include "support/ChildSanitizerLogs.h"
#include "support/SharedStateCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using quillpane::test::ChildSanitizerLogs;
using quillpane::test::ScopedVariable;

namespace {

// A stand-in for an instrumented child: writes a report where its options send it.
const char *const kReportingChild =
    R"(sh -c 'echo "ERROR: AddressSanitizer: heap-use-after-free" > "${ASAN_OPTIONS##*log_path=}.$$"')";

} // namespace

TEST(ChildSanitizerLogs, AReportOfAChildFailsTheRunAndIsPrinted)
{
    const ScopedVariable asan("ASAN_OPTIONS", "abort_on_error=1");
    const ScopedVariable ubsan("UBSAN_OPTIONS", std::nullopt);
    const ScopedVariable tsan("TSAN_OPTIONS", std::nullopt);
    const ScopedVariable lsan("LSAN_OPTIONS", std::nullopt);
    const ChildSanitizerLogs logs;
    // rfind at position 0 is a prefix test: the options already set come first, and log_path
    // follows after a colon.
    EXPECT_EQ(std::string(std::getenv("ASAN_OPTIONS")).rfind("abort_on_error=1:log_path=", 0), 0u);
    EXPECT_EQ(std::getenv("TSAN_OPTIONS"), nullptr) << "only the options that were set";
    ASSERT_EQ(std::system("sh -c 'exit 0'"), 0);
    EXPECT_TRUE(logs.report()) << "a clean child";

    // The child writes to the log_path value plus "." and its pid, the name sanitizers give their
    // log files.
    ASSERT_EQ(std::system(kReportingChild), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(logs.report());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("heap-use-after-free"), std::string::npos);
}

TEST(ChildSanitizerLogs, WithoutSanitizerOptionsNothingChanges)
{
    const ScopedVariable asan("ASAN_OPTIONS", std::nullopt);
    const ScopedVariable ubsan("UBSAN_OPTIONS", std::nullopt);
    const ScopedVariable tsan("TSAN_OPTIONS", std::nullopt);
    const ScopedVariable lsan("LSAN_OPTIONS", std::nullopt);
    const ChildSanitizerLogs logs;
    EXPECT_EQ(std::getenv("ASAN_OPTIONS"), nullptr);
    EXPECT_TRUE(logs.report());
}
