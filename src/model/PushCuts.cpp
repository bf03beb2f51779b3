/*
 * Tallies what one push lost to its size bounds and writes a short note about it for the client.
 * `+=` folds two tallies together: the item count keeps the larger value, and the text and picture
 * counts add. note() joins up to three parts in a fixed order (items, then texts, then pictures)
 * with "; ", or gives nothing when no part applies.
 */
#include "model/PushCuts.h"

#include "model/PushBounds.h"

#include <algorithm>
#include <vector>

namespace quillpane {

namespace {

// "20,000": a count as a client reads it.
std::string grouped(std::size_t n)
{
    // Inserts from the right so earlier positions stay valid. For example, 1234567 becomes
    // "1234,567" and then "1,234,567". Numbers of three digits or fewer are left unchanged.
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// "64 KiB", "2 MiB": the bounds are whole numbers of either.
std::string size(std::size_t bytes)
{
    constexpr std::size_t kKiB = 1024;
    // Checking MiB before KiB makes 1048576 read "1 MiB" rather than "1,024 KiB"; 65536 reads "64
    // KiB".
    if (bytes % (kKiB * kKiB) == 0)
        return grouped(bytes / (kKiB * kKiB)) + " MiB";
    if (bytes % kKiB == 0)
        return grouped(bytes / kKiB) + " KiB";
    return grouped(bytes) + " bytes";
}

std::string counted(std::size_t n, const char *one, const char *many)
{
    // Only exactly 1 takes the singular, so 0 reads "0 texts".
    return grouped(n) + " " + (n == 1 ? one : many);
}

} // namespace

PushCuts &PushCuts::operator+=(const PushCuts &other)
{
    // Merging a tally that recorded 20,000 items sent with one that recorded 0 keeps 20,000 rather
    // than summing.
    itemsSent = std::max(itemsSent, other.itemsSent);
    texts += other.texts;
    pictures += other.pictures;
    return *this;
}

std::optional<std::string> PushCuts::note() const
{
    std::vector<std::string> parts;
    // A count exactly at the bound adds nothing, since then no items were left out.
    if (itemsSent > pushbounds::kMaxItems)
        parts.push_back("kept the first " + grouped(pushbounds::kMaxItems) + " of " + grouped(itemsSent) + " items");
    if (texts > 0)
        parts.push_back("cut " + counted(texts, "text", "texts") + " to " + size(pushbounds::kMaxTextBytes));
    if (pictures > 0)
        parts.push_back("cut " + counted(pictures, "picture", "pictures") + " to " + size(pushbounds::kMaxPictureBytes) +
                        " (" + (pictures == 1 ? "it no longer shows" : "they no longer show") + ")");
    if (parts.empty())
        return std::nullopt;
    std::string out = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        out += "; " + parts[i];
    return out;
}

} // namespace quillpane
