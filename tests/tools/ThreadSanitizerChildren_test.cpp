#include "platform/ThreadSanitizer.h"
#include "sources/ProcessRun.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace quillpane;

// A process that has started a child is still watched, and races of our own code are reported
// whichever library started a thread in them (tests/tools/thread_sanitizer_probe.cpp).
TEST(ThreadSanitizerChildren, RacesAfterAChildProcessAreReported)
{
#ifndef QUILLPANE_THREAD_SANITIZER
    GTEST_SKIP() << "only a thread-sanitized build looks for races";
#else
    QTemporaryDir reports;
    ASSERT_TRUE(reports.isValid());
    // The probe reports into a folder of this test's own: its report is expected, and must not
    // fail the run as a child's report does (a later log_path overrides the suite's).
    const char *options = std::getenv("TSAN_OPTIONS");
    std::string probeOptions = options ? std::string(options) + ":" : std::string();
    probeOptions += "log_path=" + reports.filePath(QStringLiteral("report")).toStdString();

    ProcessRun::Request request;
    request.program = QUILLPANE_BINARY_DIR "/tests/thread_sanitizer_probe";
    request.environment = { { "TSAN_OPTIONS", probeOptions } };
    std::optional<ProcessRun::Outcome> outcome;
    ProcessRun::start(request, nullptr, [&](ProcessRun::Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(outcome->ending == ProcessRun::Outcome::Ending::exited) << outcome->startError;

    std::string written;
    for (const QString &name : QDir(reports.path()).entryList(QDir::Files)) {
        QFile file(reports.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            written += file.readAll().toStdString();
    }
    // The sanitizer watches the probe after its child: two new threads racing are reported.
    EXPECT_NE(written.find("raceOfTwoNewThreads"), std::string::npos)
        << "exit status " << outcome->exitCode << "\n" << written << outcome->error;
    // No suppression drops a race of our own code because a thread in it was started by GLib.
    EXPECT_NE(written.find("writeOnAGLibThread"), std::string::npos) << written;
#endif
}
