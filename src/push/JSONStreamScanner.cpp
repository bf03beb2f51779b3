/*
 * Checks a JSON byte stream one byte at a time, keeping only a small state. feed() gives each byte
 * to utf8(), which checks the encoding, and then to byte(), which checks the grammar. byte() first
 * finishes any token in progress: a string, an escape, a literal or a number. Then it skips blanks
 * and handles structure, with valueStart() opening new tokens and containers. endValue() returns
 * to AfterValue and marks the stream Complete once no container is open. finish() settles what
 * only the end of input can settle.
 */
#include "push/JSONStreamScanner.h"

namespace quillpane {

namespace {

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Matched one byte at a time in byte(), since a chunk may end partway through it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

JSONStreamScanner::JSONStreamScanner(std::size_t maxDepth)
    : m_maxDepth(maxDepth)
{
}

JSONStreamScanner::State JSONStreamScanner::feed(std::string_view bytes)
{
    for (const char ch : bytes) {
        // An invalid state never changes back, so later bytes are not examined. Complete still
        // takes bytes, because blanks may follow the value.
        if (m_state != State::Incomplete && m_state != State::Complete)
            return m_state;
        const auto c = static_cast<unsigned char>(ch);
        // Encoding is checked first, so a bad byte reports InvalidEncoding even where the grammar
        // would also fail.
        if (!utf8(c)) {
            m_state = State::InvalidEncoding;
            return m_state;
        }
        // The loop goes on, and the check at its top then returns InvalidJSON.
        if (!byte(c))
            m_state = State::InvalidJSON;
    }
    return m_state;
}

JSONStreamScanner::State JSONStreamScanner::finish()
{
    if (m_state != State::Incomplete && m_state != State::Complete)
        return m_state;
    // A multibyte sequence that the input cut off.
    if (m_utf8Pending > 0)
        return m_state = State::InvalidEncoding;
    // A top-level number only ends when a later byte arrives, so a blank is fed here. That blank
    // fails for an unfinished number such as "1." or "-".
    if (m_lex == Lex::Number && m_stack.empty()) {
        bool consumed = false;
        if (!number(' ', consumed))
            return m_state = State::InvalidJSON;
    }
    return m_state;
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, surrogates or values past
// U+10FFFF.
bool JSONStreamScanner::utf8(unsigned char c)
{
    if (m_utf8Pending > 0) {
        // After the first continuation byte the range widens again to 0x80–0xBF. For example, 0xE0
        // first sets the low bound to 0xA0, so E0 80 80 fails at its second byte.
        if (c < m_utf8Low || c > m_utf8High)
            return false;
        --m_utf8Pending;
        m_utf8Low = 0x80;
        m_utf8High = 0xBF;
        return true;
    }
    if (c < 0x80)
        return true;
    // 0xC0, 0xC1 and 0xF5 and above are refused. Narrowed ranges after E0/F0 block overlong forms,
    // after ED surrogates, and after F4 values past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        m_utf8Pending = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        m_utf8Pending = 2;
        if (c == 0xE0)
            m_utf8Low = 0xA0;
        else if (c == 0xED)
            m_utf8High = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        m_utf8Pending = 3;
        if (c == 0xF0)
            m_utf8Low = 0x90;
        else if (c == 0xF4)
            m_utf8High = 0x8F;
    } else {
        return false;
    }
    return true;
}

bool JSONStreamScanner::byte(unsigned char c)
{
    if (m_atStart) {
        // The parser skips one byte order mark at the very start.
        if (m_bomSeen < 3 && c == static_cast<unsigned char>(kByteOrderMark[m_bomSeen])) {
            ++m_bomSeen;
            return true;
        }
        // A partial mark followed by something else, such as EF then '{', fails.
        if (m_bomSeen > 0 && m_bomSeen < 3)
            return false;
        m_atStart = false;
    }
    switch (m_lex) {
    case Lex::String:
        if (c == '"') {
            if (m_stringIsKey)
                m_lex = Lex::Colon;
            else
                endValue();
        } else if (c == '\\') {
            m_lex = Lex::Escape;
        } else if (c < 0x20) {
            // Raw control characters are not allowed inside a string.
            return false;
        }
        return true;
    case Lex::Escape:
        if (c == 'u') {
            m_unicodeDigits = 0;
            m_lex = Lex::Unicode;
            return true;
        }
        if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
            m_lex = Lex::String;
            return true;
        }
        return false;
    case Lex::Unicode:
        if (!isHex(c))
            return false;
        // Surrogate pairing is not checked here.
        if (++m_unicodeDigits == 4)
            m_lex = Lex::String;
        return true;
    case Lex::Literal:
        // Starts at index 1, because valueStart() already matched the first letter.
        if (c != static_cast<unsigned char>(m_literal[m_literalAt]))
            return false;
        if (++m_literalAt == m_literal.size())
            endValue();
        return true;
    case Lex::Number: {
        bool consumed = false;
        if (!number(c, consumed))
            return false;
        if (consumed)
            return true;
        // For example, in "[12," the comma ends the number and is then read in AfterValue.
        break; // the number ended before c: read c as what follows it
    }
    default:
        break;
    }

    if (isBlank(c))
        return true;
    switch (m_lex) {
    case Lex::Value:
        // Only directly after '[': at "[1,]" the comma has cleared m_afterOpen, so ']' reaches
        // valueStart() and fails.
        if (c == ']' && !m_stack.empty() && !m_stack.back() && m_afterOpen) {
            m_stack.pop_back();
            endValue();
            return true;
        }
        return valueStart(c);
    case Lex::AfterValue:
        if (m_stack.empty())
            return false; // something after the one value
        if (c == ',') {
            // The stack's last entry is true for an object, so a comma there expects a key.
            m_lex = m_stack.back() ? Lex::KeyAfterComma : Lex::Value;
            m_afterOpen = false;
            return true;
        }
        if (c == (m_stack.back() ? '}' : ']')) {
            m_stack.pop_back();
            endValue();
            return true;
        }
        return false;
    case Lex::Key:
    case Lex::KeyAfterComma:
        if (c == '"') {
            m_stringIsKey = true;
            m_lex = Lex::String;
            return true;
        }
        // In KeyAfterComma a '}' fails, so a trailing comma such as {"a":1,} fails.
        if (c == '}' && m_lex == Lex::Key) {
            m_stack.pop_back();
            endValue();
            return true;
        }
        return false;
    case Lex::Colon:
        if (c != ':')
            return false;
        m_lex = Lex::Value;
        m_afterOpen = false;
        return true;
    default:
        return false;
    }
}

bool JSONStreamScanner::valueStart(unsigned char c)
{
    // Cleared here, so only a '[' just read leaves it set.
    m_afterOpen = false;
    switch (c) {
    case '{':
    case '[':
        m_stack.push_back(c == '{');
        // The container is pushed before the check; with maxDepth 2, "[[[" fails at the third '['.
        if (m_stack.size() > m_maxDepth)
            return false;
        m_lex = c == '{' ? Lex::Key : Lex::Value;
        m_afterOpen = c == '[';
        return true;
    case '"':
        m_stringIsKey = false;
        m_lex = Lex::String;
        return true;
    case 't':
    case 'f':
    case 'n':
        m_literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
        m_literalAt = 1;
        m_lex = Lex::Literal;
        return true;
    default:
        break;
    }
    if (c == '-' || isDigit(c)) {
        m_lex = Lex::Number;
        // Zero accepts no further digits, so in "01" the '1' arrives after the value and fails.
        m_number = c == '-' ? NumberPart::Sign : c == '0' ? NumberPart::Zero : NumberPart::Integer;
        return true;
    }
    return false;
}

// One more byte of a number; `consumed` false when the number ended before it.
bool JSONStreamScanner::number(unsigned char c, bool &consumed)
{
    consumed = true;
    const bool digit = isDigit(c);
    const bool exponent = c == 'e' || c == 'E';
    switch (m_number) {
    case NumberPart::Sign:
        if (!digit)
            return false;
        m_number = c == '0' ? NumberPart::Zero : NumberPart::Integer;
        return true;
    case NumberPart::Zero:
    case NumberPart::Integer:
        if (digit && m_number == NumberPart::Integer)
            return true;
        if (c == '.') {
            m_number = NumberPart::Dot;
            return true;
        }
        if (exponent) {
            m_number = NumberPart::Exp;
            return true;
        }
        break;
    case NumberPart::Dot:
        if (!digit)
            return false;
        m_number = NumberPart::Fraction;
        return true;
    case NumberPart::Fraction:
        if (digit)
            return true;
        if (exponent) {
            m_number = NumberPart::Exp;
            return true;
        }
        break;
    case NumberPart::Exp:
        if (c == '+' || c == '-') {
            m_number = NumberPart::ExpSign;
            return true;
        }
        // Without a sign, Exp needs a digit, just as ExpSign does.
        [[fallthrough]];
    case NumberPart::ExpSign:
        if (!digit)
            return false;
        m_number = NumberPart::ExpDigits;
        return true;
    case NumberPart::ExpDigits:
        if (digit)
            return true;
        break;
    }
    // Reached only from states where the number is whole; Sign, Dot, Exp and ExpSign returned
    // false above.
    consumed = false;
    endValue();
    return true;
}

void JSONStreamScanner::endValue()
{
    m_lex = Lex::AfterValue;
    // The state stays Complete while only blanks follow.
    if (m_stack.empty())
        m_state = State::Complete;
}

} // namespace quillpane
