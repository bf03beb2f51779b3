#include "agents/LinePrefilter.h"

#include <algorithm>
#include <cstring>
#include <span>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace quillpane::logline {

namespace {

// Checks the candidates in `mask` (bit k: a match of first and last byte at i + k) whole.
bool confirmed(std::string_view text, std::string_view needle, std::size_t i, unsigned mask)
{
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
        if (std::memcmp(text.data() + at + 1, needle.data() + 1, needle.size() - 2) == 0)
            return true;
    }
    return false;
}

#ifdef __x86_64__
// Looks for all needles in one pass, thirty-two places at a time, on processors with AVX2;
// `i` ends where fewer than thirty-two places are left for the longest needle.
__attribute__((target("avx2"))) bool containsAnyWide(std::string_view text, std::span<const std::string_view> needles,
                                                     std::size_t starts, std::size_t &i)
{
    __m256i first[kMaxNeedles], last[kMaxNeedles];
    for (std::size_t k = 0; k < needles.size(); ++k) {
        first[k] = _mm256_set1_epi8(needles[k].front());
        last[k] = _mm256_set1_epi8(needles[k].back());
    }
    for (; i + 32 <= starts; i += 32) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text.data() + i));
        for (std::size_t k = 0; k < needles.size(); ++k) {
            const __m256i tail =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text.data() + i + needles[k].size() - 1));
            const auto mask = static_cast<unsigned>(
                _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(head, first[k]), _mm256_cmpeq_epi8(tail, last[k]))));
            if (mask != 0 && confirmed(text, needles[k], i, mask))
                return true;
        }
    }
    return false;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

bool containsAny(std::string_view text, std::initializer_list<std::string_view> list)
{
    const std::span<const std::string_view> needles(list.begin(), list.size());
    std::size_t longest = 0;
    for (const std::string_view needle : needles)
        longest = std::max(longest, needle.size());
    if (needles.size() > kMaxNeedles || longest > text.size())
        return std::any_of(needles.begin(), needles.end(), [text](std::string_view needle) {
            return text.find(needle) != std::string_view::npos;
        });
    // Places where every needle still fits.
    const std::size_t starts = text.size() - longest + 1;
    std::size_t i = 0;
#ifdef __x86_64__
    if (kHasAvx2 && containsAnyWide(text, needles, starts, i))
        return true;
#endif
#ifdef __SSE2__
    __m128i first[kMaxNeedles], last[kMaxNeedles];
    for (std::size_t k = 0; k < needles.size(); ++k) {
        first[k] = _mm_set1_epi8(needles[k].front());
        last[k] = _mm_set1_epi8(needles[k].back());
    }
    for (; i + 16 <= starts; i += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        for (std::size_t k = 0; k < needles.size(); ++k) {
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i + needles[k].size() - 1));
            const auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first[k]), _mm_cmpeq_epi8(tail, last[k]))));
            if (mask != 0 && confirmed(text, needles[k], i, mask))
                return true;
        }
    }
#endif
    // The rest, where shorter needles may still start after the longest no longer fits.
    const std::string_view rest = text.substr(i);
    return std::any_of(needles.begin(), needles.end(),
                       [rest](std::string_view needle) { return rest.find(needle) != std::string_view::npos; });
}

} // namespace quillpane::logline
