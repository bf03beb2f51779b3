/*
 * Checks JSONStreamScanner's verdict on a table of byte strings, both after feeding them and after
 * finish(), and checks that the verdict is the same whether the bytes arrive whole or one at a
 * time. Each case then cross-checks the scanner against json::tryParse. A Complete verdict must
 * parse, and an InvalidJSON verdict must be refused.
 */
#include "push/JSONStreamScanner.h"

#include "model/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;
using State = JSONStreamScanner::State;

TEST(JSONStreamScanner, StatesOfWholeAndPartialStreams)
{
    // afterFeed is the state while more bytes could still come; atEnd is what finish() settles on
    // once the stream is known to be over.
    struct Case
    {
        std::string bytes;
        State afterFeed;
        State atEnd;
    };
    // Only a trailing number or a cut UTF-8 sequence changes verdict at finish(). "42" turns
    // Complete, "-" turns InvalidJSON, and "{\"a\":\"\xC3" turns InvalidEncoding. Cut literals and
    // containers such as "tru" or "{\"a\":" stay Incomplete. With json::kMaxDepth as the limit,
    // 512 open brackets are still a valid prefix, while 513 are refused at once.
    const std::vector<Case> cases {
        { "", State::Incomplete, State::Incomplete },
        { "  {\"card\":\"x\",\"value\":[1,-2.5e+3,true,null,{}],\"t\":\"\\u00e9\\n\\/\"}\n ", State::Complete,
          State::Complete },
        { "\xEF\xBB\xBF{}", State::Complete, State::Complete },
        { "[]", State::Complete, State::Complete },
        { "[[],[1]]", State::Complete, State::Complete },
        { "{\"a\":", State::Incomplete, State::Incomplete },
        { "{\"a\":\"\xC3", State::Incomplete, State::InvalidEncoding },
        { "\"caf\xC3\xA9\"", State::Complete, State::Complete },
        { "42", State::Incomplete, State::Complete },
        { "-", State::Incomplete, State::InvalidJSON },
        { "42 ", State::Complete, State::Complete },
        { "hello", State::InvalidJSON, State::InvalidJSON },
        { "tru", State::Incomplete, State::Incomplete },
        { "{}{}", State::InvalidJSON, State::InvalidJSON },
        { "{} x", State::InvalidJSON, State::InvalidJSON },
        { "[1,]", State::InvalidJSON, State::InvalidJSON },
        { "{\"a\":1,}", State::InvalidJSON, State::InvalidJSON },
        { "{,}", State::InvalidJSON, State::InvalidJSON },
        { "{\"a\" 1}", State::InvalidJSON, State::InvalidJSON },
        { "01", State::InvalidJSON, State::InvalidJSON },
        { "1.e5", State::InvalidJSON, State::InvalidJSON },
        { "\"a\tb\"", State::InvalidJSON, State::InvalidJSON },
        { "\"\\x\"", State::InvalidJSON, State::InvalidJSON },
        { "\"\\u12G4\"", State::InvalidJSON, State::InvalidJSON },
        { "\xEF\xBB\xBE{}", State::InvalidJSON, State::InvalidJSON }, // not a byte order mark
        { "\xff{}", State::InvalidEncoding, State::InvalidEncoding },
        { "\"\xED\xA0\x80\"", State::InvalidEncoding, State::InvalidEncoding }, // a surrogate
        { "\"\xC0\xAF\"", State::InvalidEncoding, State::InvalidEncoding }, // overlong
        { std::string(513, '['), State::InvalidJSON, State::InvalidJSON },
        { std::string(512, '['), State::Incomplete, State::Incomplete },
    };
    for (const auto &c : cases) {
        // Whole, and byte by byte: the verdict does not depend on how the bytes arrive.
        for (bool trickle : { false, true }) {
            // A fresh scanner for every pass, so the byte-by-byte run cannot inherit state from
            // the whole run.
            JSONStreamScanner scanner(json::kMaxDepth);
            if (trickle) {
                for (char ch : c.bytes)
                    scanner.feed(std::string_view(&ch, 1));
            } else {
                scanner.feed(c.bytes);
            }
            // Only the first 40 bytes are printed, which keeps the 512- and 513-bracket cases
            // readable on failure.
            EXPECT_EQ(scanner.state(), c.afterFeed) << c.bytes.substr(0, 40) << " trickle " << trickle;
            EXPECT_EQ(scanner.finish(), c.atEnd) << c.bytes.substr(0, 40) << " trickle " << trickle;
        }
        // Whatever the scanner calls complete, the parser reads; what it calls invalid JSON,
        // the parser refuses.
        if (c.atEnd == State::Complete) {
            // Incomplete and InvalidEncoding cases are not cross-checked with the parser, so only
            // these two verdicts bind it.
            EXPECT_TRUE(json::tryParse(c.bytes).has_value()) << c.bytes;
        }
        if (c.atEnd == State::InvalidJSON) {
            EXPECT_FALSE(json::tryParse(c.bytes).has_value()) << c.bytes.substr(0, 40);
        }
    }
}
