// bench_agent_usage [--codex] [--append] <folder>
//
// Scans <folder> as a Claude Code projects folder (or, with --codex, a Codex sessions folder)
// with the program's own parser and prints, on its last line, one JSON object: the totals
// (overall and per model), bytes read, the first scan's seconds, the seconds of a refresh with
// nothing changed, the main-thread seconds of a refresh request and of handing its summary
// over, and peak RSS. With --append it also adds one assistant line in a project folder of
// its own, times that refresh, and removes the folder.

#include "agents/AgentUsageService.h"
#include "agents/ClaudeProjectsParser.h"
#include "agents/CodexSessionParser.h"
#include "model/Json.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

using namespace quillpane;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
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

template<typename Parser> int run(Parser &parser, const std::string &folder, bool append)
{
    auto start = std::chrono::steady_clock::now();
    const std::optional<AgentUsageSummary> first = parser.computeUsage();
    const double firstScan = seconds(start);
    const std::uint64_t bytes = parser.bytesRead();

    start = std::chrono::steady_clock::now();
    parser.computeUsage();
    const double unchanged = seconds(start);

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
    out["firstScanSeconds"] = firstScan;
    out["firstScanMBps"] = firstScan > 0 ? static_cast<double>(bytes) / 1e6 / firstScan : 0.0;
    out["unchangedRefreshSeconds"] = unchanged;
    out["listingSeconds"] = listingSeconds(parser);
    out["mainThreadRequestSeconds"] = request;
    out["mainThreadHandOverSeconds"] = handOver;

    if (append) {
        const std::filesystem::path dir = std::filesystem::path(folder) / "zz-bench-append";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "append.jsonl", std::ios::binary)
            << R"({"type":"assistant","timestamp":"2025-06-01T10:00:00.000Z","requestId":"bench-append",)"
               R"("message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":1,"output_tokens":1}}})"
            << '\n';
        start = std::chrono::steady_clock::now();
        parser.computeUsage();
        out["appendedLineRefreshSeconds"] = seconds(start);
        std::filesystem::remove_all(dir);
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
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--codex") == 0)
            codex = true;
        else if (std::strcmp(argv[i], "--append") == 0)
            append = true;
        else
            folder = argv[i];
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: bench_agent_usage [--codex] [--append] <folder>\n");
        return 2;
    }
    if (codex) {
        CodexSessionParser parser(folder);
        return run(parser, folder, false);
    }
    ClaudeProjectsParser parser(folder);
    return run(parser, folder, append);
}
