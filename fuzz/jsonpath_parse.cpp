#include "sources/JSONPathError.h"
#include "sources/JSONPathParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Tokenizes the input as a path and parses every filter text it holds, the way the evaluator
// would; the input is also parsed as a bare filter text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        for (const quillpane::JSONPathToken &token : quillpane::JSONPathParser(text).tokenizeJSONPath()) {
            if (token.kind != quillpane::JSONPathToken::Kind::Filter)
                continue;
            try {
                (void)quillpane::JSONPathParser(token.text).parseFilterExpression();
            } catch (const quillpane::JSONPathError &) {
            }
        }
    } catch (const quillpane::JSONPathError &) {
    }
    try {
        (void)quillpane::JSONPathParser(text).parseFilterExpression();
    } catch (const quillpane::JSONPathError &) {
    }
    return 0;
}
