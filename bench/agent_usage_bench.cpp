// bench_agent_usage [--codex] [--append] [--threads N] <folder>
//
// Scans <folder> as a Claude Code projects folder (or, with --codex, a Codex sessions folder)
// with the program's own parser and prints, on its last line, one JSON object: the totals
// (overall and per model), bytes read, the first scan's seconds on N threads (1 unless
// given), the seconds of a refresh with nothing changed, the main-thread seconds of a refresh
// request and of handing its summary over, and peak RSS; the scans also in processor seconds.
// With --append it also adds one line with usage in a folder of its own, times that refresh,
// and removes the folder.

#include "agents/AgentUsageService.h"
#include "agents/ClaudeProjectsParser.h"
#include "agents/CodexSessionParser.h"
#include "model/Json.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

#include <sys/resource.h>
#include <time.h>

using namespace quillpane;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of the whole process (all its threads) so far: on a loaded machine the wall
// clock also counts the time other programs held the core.
double cpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Json statsJson(const AgentUsageStats &s)
{
    Json out;
    out["input"] = s.inputTokens;
    out["output"] = s.outputTokens;
    out["cacheCreation"] = s.cacheCreationTokens;
    out["cacheRead"] = s.cacheReadTokens;
    out["cost"] = s.totalCost;
    out["requests"] = s.requestCount;
    return out;
}

// How long finding the logs takes alone: the part of a refresh that no cache saves.
double listingSeconds(const ClaudeProjectsParser &parser)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::string &project : parser.findProjectDirectories())
        parser.findLogFiles(project);
    return seconds(start);
}

double listingSeconds(const CodexSessionParser &parser)
{
    const auto start = std::chrono::steady_clock::now();
    parser.findSessionFiles();
    return seconds(start);
}

// One line with usage, in a log of a folder of its own that the scan will find.
void appendLine(const std::string &folder, bool codex)
{
    const std::filesystem::path dir =
        std::filesystem::path(folder) / "zz-bench-append" / (codex ? "06/01" : "");
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "append.jsonl", std::ios::binary);
    if (codex)
        out << R"({"timestamp":"2025-06-01T10:00:00.000Z","type":"event_msg","payload":{"type":"token_count",)"
               R"("info":{"total_token_usage":{"input_tokens":1,"output_tokens":1}}}})";
    else
        out << R"({"type":"assistant","timestamp":"2025-06-01T10:00:00.000Z","requestId":"bench-append",)"
               R"("message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":1,"output_tokens":1}}})";
    out << '\n';
}

template<typename Parser> int run(Parser &parser, const std::string &folder, bool append, int threads)
{
    parser.setFirstScanThreads(threads);
    double cpu = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    const std::optional<AgentUsageSummary> first = parser.computeUsage();
    const double firstScan = seconds(start);
    const double firstScanCpu = cpuSeconds() - cpu;
    const std::uint64_t bytes = parser.bytesRead();

    cpu = cpuSeconds();
    start = std::chrono::steady_clock::now();
    parser.computeUsage();
    const double unchanged = seconds(start);
    const double unchangedCpu = cpuSeconds() - cpu;

    // What stays on the main thread per refresh, through the usage service: the request (it
    // queues the scan) and the event-loop turn that hands the summary over.
    double request = 0, handOver = 0;
    {
        AgentUsageService service;
        service.setScan("bench", [&parser](const std::atomic<bool> *cancel) { return parser.computeUsage(cancel); });
        bool delivered = false;
        AgentUsageSummary handed;
        QObject::connect(&service, &AgentUsageService::usageReady, [&](const QString &, const AgentUsageSummary &s) {
            handed = s;
            delivered = true;
        });
        start = std::chrono::steady_clock::now();
        service.refresh("bench");
        request = seconds(start);
        while (service.isScanning("bench") && !delivered) {
            const auto turn = std::chrono::steady_clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (delivered)
                handOver = seconds(turn);
            else
                QThread::usleep(200);
        }
    }

    Json out;
    out["total"] = statsJson(first->total);
    Json models = Json::object();
    for (const auto &[model, stats] : parser.modelUsage())
        models[model] = statsJson(stats);
    out["models"] = models;
    out["bytesRead"] = bytes;
    out["threads"] = threads;
    out["firstScanSeconds"] = firstScan;
    out["firstScanMBps"] = firstScan > 0 ? static_cast<double>(bytes) / 1e6 / firstScan : 0.0;
    out["firstScanCpuSeconds"] = firstScanCpu;
    out["unchangedRefreshSeconds"] = unchanged;
    out["unchangedRefreshCpuSeconds"] = unchangedCpu;
    out["listingSeconds"] = listingSeconds(parser);
    out["mainThreadRequestSeconds"] = request;
    out["mainThreadHandOverSeconds"] = handOver;

    if (append) {
        appendLine(folder, std::is_same_v<Parser, CodexSessionParser>);
        cpu = cpuSeconds();
        start = std::chrono::steady_clock::now();
        parser.computeUsage();
        out["appendedLineRefreshSeconds"] = seconds(start);
        out["appendedLineRefreshCpuSeconds"] = cpuSeconds() - cpu;
        std::filesystem::remove_all(std::filesystem::path(folder) / "zz-bench-append");
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    out["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("%s\n", json::dump(out).c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool codex = false, append = false;
    int threads = 1;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--codex") == 0)
            codex = true;
        else if (std::strcmp(argv[i], "--append") == 0)
            append = true;
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else
            folder = argv[i];
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: bench_agent_usage [--codex] [--append] [--threads N] <folder>\n");
        return 2;
    }
    if (codex) {
        CodexSessionParser parser(folder);
        return run(parser, folder, append, threads);
    }
    ClaudeProjectsParser parser(folder);
    return run(parser, folder, append, threads);
}
