/*
 * Hands arbitrary bytes to json::tryParse and throws the result away, so only crashes and
 * sanitizer faults count.
 */
#include "model/Json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    (void)quillpane::json::tryParse(text);
    return 0;
}
