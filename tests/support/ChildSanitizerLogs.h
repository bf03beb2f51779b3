#pragma once

// Under tools/sanitize, the programs a test starts (the built program, a test server) are
// instrumented too, but nobody reads their error output or, often, their exit status. Made
// before the first test runs, this sends every later child's sanitizer reports into a folder of
// the run's own (the children inherit the options with a log_path added; this process read its
// own options at start and keeps reporting on its error output), and report() fails the run when
// the folder holds one. ctest runs each test in a process of its own, so the test that started
// the child is the one that fails.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace quillpane::test {

class ChildSanitizerLogs
{
public:
    ChildSanitizerLogs()
    {
        const char *const names[] = { "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS" };
        bool sanitized = false;
        for (const char *name : names)
            sanitized = sanitized || std::getenv(name);
        if (!sanitized)
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "quillpane-sanitizer-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        // A later log_path overrides one given before it.
        for (const char *name : names) {
            if (const char *options = std::getenv(name))
                setenv(name, (std::string(options) + ":log_path=" + m_folder + "/report").c_str(), 1);
        }
    }

    ~ChildSanitizerLogs()
    {
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    ChildSanitizerLogs(const ChildSanitizerLogs &) = delete;
    ChildSanitizerLogs &operator=(const ChildSanitizerLogs &) = delete;

    // Prints every report a child wrote; false when there was one.
    bool report() const
    {
        if (m_folder.empty())
            return true;
        bool clean = true;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(m_folder, error)) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (text.empty())
                continue;
            clean = false;
            std::fprintf(stderr, "Sanitizer report of a program this test started (%s):\n%s\n",
                         entry.path().filename().c_str(), text.c_str());
        }
        return clean;
    }

private:
    std::string m_folder;
};

} // namespace quillpane::test
