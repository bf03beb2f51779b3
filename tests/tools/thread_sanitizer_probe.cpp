// Started by ThreadSanitizerChildren_test. With a thread running, it runs a child the way the
// program runs a card's script; then it makes two races of its own code, each of which a
// thread-sanitized build must report: two new threads writing one int, and a thread GLib
// started (as libsecret's D-Bus worker is) writing an int the main thread writes too.
// Exits 0 unless the child failed.
#include <glib.h>

#include "sources/ProcessRun.h"

#include <QCoreApplication>

#include <future>
#include <thread>

using namespace quillpane;

namespace {

__attribute__((noinline)) void raceOfTwoNewThreads()
{
    int shared = 0;
    std::thread first([&shared] { shared = 1; });
    std::thread second([&shared] { shared = 2; });
    first.join();
    second.join();
}

__attribute__((noinline)) gpointer writeOnAGLibThread(gpointer shared)
{
    *static_cast<int *>(shared) = 1;
    return nullptr;
}

__attribute__((noinline)) void raceWithAGLibThread()
{
    int shared = 0;
    GThread *thread = g_thread_new("probe", writeOnAGLibThread, &shared);
    shared = 2;
    g_thread_join(thread);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program has threads of its own when it starts its first child.
    std::promise<void> release;
    std::thread waiting([done = release.get_future()] { done.wait(); });

    ProcessRun::Request request;
    request.program = "/bin/sh";
    request.arguments = { "-c", "exit 0" };
    int status = 1;
    ProcessRun::start(request, nullptr, [&status](ProcessRun::Outcome outcome) {
        status = outcome.succeeded() ? 0 : 1;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    release.set_value();
    waiting.join();

    raceOfTwoNewThreads();
    raceWithAGLibThread();
    return status;
}
