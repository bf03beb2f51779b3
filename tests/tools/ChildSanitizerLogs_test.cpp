#include "support/ChildSanitizerLogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using quillpane::test::ChildSanitizerLogs;

namespace {

// Sets (or, with none, unsets) a variable for the scope and puts the old value back after it.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, std::optional<std::string> value)
        : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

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
    EXPECT_EQ(std::string(std::getenv("ASAN_OPTIONS")).rfind("abort_on_error=1:log_path=", 0), 0u);
    EXPECT_EQ(std::getenv("TSAN_OPTIONS"), nullptr) << "only the options that were set";
    ASSERT_EQ(std::system("sh -c 'exit 0'"), 0);
    EXPECT_TRUE(logs.report()) << "a clean child";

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
