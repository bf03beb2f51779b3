/*
 * Builds a slug by lower-casing the text and walking its code points, keeping letters, marks and
 * numbers and joining the runs between them with hyphens.
 */
#include "model/cloud/Slug.h"

#include "model/Text.h"

namespace quillpane {

std::string makeSlug(std::string_view text)
{
    std::u32string slug;
    bool pieceOpen = false;
    for (const char32_t c : text::toUtf32(text::toLower(text))) {
        if (!text::isLetterMarkOrNumber(c)) {
            pieceOpen = false;
            continue;
        }
        // A hyphen goes in only when a new run starts after an earlier one. Leading, trailing and
        // repeated separators therefore leave no trace: " A--b " gives "a-b".
        if (!pieceOpen && !slug.empty())
            slug += U'-';
        pieceOpen = true;
        slug += c;
    }
    return text::fromUtf32(slug);
}

} // namespace quillpane
