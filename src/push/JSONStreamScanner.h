#pragma once

// Follows a byte stream that should hold exactly one JSON value and says, after every
// chunk, whether it is complete, can still become one, or never can. It checks UTF-8 and
// the JSON grammar in one pass over each new byte, so a request read in many small pieces
// costs linear time; the bytes themselves are kept by the caller and parsed once at the end.
// It never rejects what the JSON parser would accept (it may accept a little more, such as
// an unpaired \u surrogate escape, which the final parse then refuses).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillpane {

class JSONStreamScanner
{
public:
    enum class State {
        Incomplete, // a prefix of one JSON value (or nothing but white space yet)
        Complete, // one whole value, possibly followed by white space
        InvalidEncoding, // the bytes are not UTF-8
        InvalidJSON, // no continuation can make them one JSON value
    };

    explicit JSONStreamScanner(std::size_t maxDepth);

    State feed(std::string_view bytes);
    // At the end of the stream a top-level number is complete too.
    State finish();
    State state() const { return m_state; }

private:
    enum class Lex : std::uint8_t {
        Value, // expecting a value (or ']' right after '[')
        AfterValue, // a value ended: ',' or a closer, or the end at top level
        Key, // expecting a key string or '}' (right after '{')
        KeyAfterComma, // expecting a key string
        Colon,
        String,
        Escape,
        Unicode, // inside \uXXXX
        Literal, // inside true / false / null
        Number,
    };
    enum class NumberPart : std::uint8_t { Sign, Zero, Integer, Dot, Fraction, Exp, ExpSign, ExpDigits };

    bool byte(unsigned char c);
    bool utf8(unsigned char c);
    bool valueStart(unsigned char c);
    bool number(unsigned char c, bool &consumed);
    void endValue();

    State m_state = State::Incomplete;
    std::size_t m_maxDepth;
    std::vector<bool> m_stack; // true: an object; false: an array
    Lex m_lex = Lex::Value;
    bool m_stringIsKey = false;
    bool m_atStart = true; // a byte order mark may come first
    int m_bomSeen = 0;
    int m_unicodeDigits = 0;
    std::string_view m_literal;
    std::size_t m_literalAt = 0;
    NumberPart m_number = NumberPart::Sign;
    bool m_afterOpen = false; // right after '[': ']' may close the empty array
    // UTF-8 decoding: continuation bytes still expected and the range of the next one.
    int m_utf8Pending = 0;
    unsigned char m_utf8Low = 0x80;
    unsigned char m_utf8High = 0xBF;
};

} // namespace quillpane
