// Time per JSONPath evaluation on a generated document of a few megabytes: the whole entry
// point (reading the bytes included), and the path evaluation alone on a parsed document.
#include "model/Json.h"
#include "sources/JSONPathEvaluator.h"
#include "sources/JSONPathParser.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quillpane;

namespace {

// Builds the document once, on the first call, and hands every benchmark the same string by
// reference, so building it is never timed.
const std::string &document()
{
    static const std::string doc = [] {
        const std::string description(400, 'x');
        std::string out = "{\"store\":{\"name\":\"bench\",\"items\":[";
        // Each of the 5,000 items carries a 400-character description, which makes up most of the
        // document's few megabytes.
        for (int i = 0; i < 5000; ++i) {
            // A comma goes before every item but the first, so the array stays valid JSON.
            if (i)
                out += ',';
            out += "{\"id\":" + std::to_string(i) + ",\"name\":\"item-" + std::to_string(i) +
                "\",\"price\":" + std::to_string(i % 100) + ".5,\"inStock\":" + (i % 2 ? "true" : "false") +
                ",\"tags\":[\"alpha\",\"beta\",\"gamma\"],\"details\":{\"description\":\"" + description +
                "\",\"dims\":{\"w\":" + std::to_string(i % 17) + ",\"h\":" + std::to_string(i % 13) + "}}}";
        }
        out += "]}}";
        return out;
    }();
    return doc;
}

// Index 4321 is within the 5,000 items; that item's w is 4321 % 17 = 3.
const char *const kPlain = "$.store.items[4321].details.dims.w";
// Recursive descent walks every node and matches each item's dims.w.
const char *const kDescent = "$..w";
// Price is i % 100 plus 0.5 and inStock is true for odd i, so 1, 3, 5, 7 and 9 of each hundred
// match: 250 ids.
const char *const kFilter = "$.store.items[?(@.price < 10 && @.inStock == true)].id";

void entryPoint(benchmark::State &state, const char *path)
{
    const std::string &doc = document();
    // The path is evaluated on the raw text, so every iteration parses the whole document again.
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluateJSONPath(doc, path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
    state.counters["doc_bytes"] = static_cast<double>(doc.size());
}

void pathOnly(benchmark::State &state, const char *path)
{
    // The document is parsed once, before the loop; only the evaluator, the path's tokenizing and
    // the evaluation are timed.
    const Json json = json::parse(document());
    for (auto _ : state) {
        JSONPathEvaluator evaluator(json, path);
        benchmark::DoNotOptimize(evaluator.evaluate(JSONPathParser(path).tokenizeJSONPath(), { &json }));
    }
}

// Parsing alone, for comparison with the entry point's times.
void BM_Parse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(document()));
}

} // namespace

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(entryPoint, plain, kPlain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(entryPoint, recursive_descent, kDescent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(entryPoint, filter, kFilter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pathOnly, plain, kPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pathOnly, recursive_descent, kDescent)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pathOnly, filter, kFilter)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
