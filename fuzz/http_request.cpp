#include "model/Text.h"
#include "push/HTTPRequestParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using quillpane::HTTPRequestParser;

// The first byte picks the chunk size, so the incremental terminator search and chunked
// decoding are exercised against a one-shot read of the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);

    HTTPRequestParser whole;
    whole.append(bytes);
    HTTPRequestParser pieces;
    for (std::size_t i = 0; i < bytes.size(); i += chunk)
        pieces.append(bytes.substr(i, chunk));
    // Pieces stop reading once decided, so what they hold is the start of what the whole read holds.
    if (whole.progress() != pieces.progress() ||
        whole.buffer().compare(0, pieces.buffer().size(), pieces.buffer()) != 0)
        std::abort();

    pieces.finish();
    const auto out = HTTPRequestParser::parse(pieces.buffer(), 9876);
    using Kind = HTTPRequestParser::Outcome::Kind;
    if (out.kind == Kind::error && out.status != 400 && out.status != 403 && out.status != 505)
        std::abort();
    if (out.kind == Kind::request && out.request.body && !quillpane::text::isValidUtf8(*out.request.body))
        std::abort();
    if (out.kind != Kind::error && (out.request.path.empty() && out.upgrade.path.empty()))
        std::abort();
    return 0;
}
