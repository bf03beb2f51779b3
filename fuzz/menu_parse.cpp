/*
 * Parses arbitrary bytes as script menu output; a successful parse must have items, and exactly as
 * many as its header and dropdown items together, and the menu built from it must stay within
 * those counts.
 */
#include "model/MenuData.h"
#include "sources/ScriptMenuParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    (void)quillpane::isMenuFormatOutput(text);
    const auto parsed = quillpane::parseMenuOutput(text);
    if (!parsed)
        return 0;
    if (parsed->allItems.empty() ||
        parsed->allItems.size() != parsed->headerItems.size() + parsed->dropdownItems.size())
        std::abort();
    const auto menu = quillpane::toMenuData(*parsed);
    // The header count must lie between zero and the parsed header items, and the menu may hold at
    // most one item more than the parsed output.
    if (menu.headerItemCount < 0 ||
        static_cast<std::size_t>(menu.headerItemCount) > parsed->headerItems.size() ||
        menu.items.size() > parsed->allItems.size() + 1)
        std::abort();
    return 0;
}
