/*
 * Evaluates a tokenized JSONPath on a parsed document and turns what it selects into one
 * JSONPathResult. evaluateJSONPath parses the text, then evaluateParsedJSONPath checks the top
 * level, tokenizes the path with JSONPathParser and runs JSONPathEvaluator::evaluate from the
 * root. evaluate keeps a list of pointers into the document and, token by token, lets apply expand
 * every node into a new list. Nodes are matched strictly, or leniently for the step after "..",
 * whose subtree list comes from descend. Filters are parsed from the token text when an array is
 * met and checked per element by holds. One selected node is reduced by valueResult and several by
 * listResult; lists are capped at kMaxNodes, and m_currentPath collects the path text that error
 * messages quote.
 */
#include "sources/JSONPathEvaluator.h"

#include "model/Json.h"
#include "model/Text.h"
#include "sources/FilterExpression.h"
#include "sources/JSONPathError.h"
#include "sources/JSONPathParser.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillpane {

namespace {

using Nodes = std::vector<const Json *>;

// Called after each node's expansion, so a list can pass the cap by at most what one node added
// before this throws.
void checkSize(const Nodes &nodes)
{
    if (nodes.size() > JSONPathEvaluator::kMaxNodes)
        throw JSONPathError::resultTooLarge(static_cast<std::int64_t>(nodes.size()),
                                            static_cast<std::int64_t>(JSONPathEvaluator::kMaxNodes));
}

// ---- texts of values ----------------------------------------------------------------------

std::string numberText(double d)
{
    // Whole numbers read best without a fraction; beyond 2^53 they are no longer exact anyway.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return std::to_string(static_cast<long long>(d));
    // Fractions, infinities, NaN and magnitudes of 2^53 or more take this path; 3.0 gives "3"
    // above, 2.5 comes here.
    return text::shortestDouble(d);
}

// Bytes of 0x80 and above go as they stand, whatever they are.
void writeQuoted(std::string &out, const std::string &s)
{
    // Only bytes below 0x20, the double quote and the backslash are escaped, through
    // json::appendEscapedByte.
    out += '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '"' && c != '\\')
            out += ch;
        else
            json::appendEscapedByte(out, c);
    }
    out += '"';
}

// Pretty JSON with members sorted by name, two-space indentation and " : " after names.
// Recursion follows the document's nesting, which the JSON reader bounds.
void writeJson(std::string &out, const Json &v, std::size_t indent)
{
    // Children sit two spaces deeper than this value's own indent; the closing bracket goes back
    // to `indent`.
    const std::string inner(indent + 2, ' ');
    switch (v.type()) {
    case Json::value_t::object: {
        if (v.empty()) {
            out += "{}";
            return;
        }
        // Pointers to keys and values stay valid only while `v` is unchanged, which holds for the
        // length of this call.
        std::vector<std::pair<const std::string *, const Json *>> members;
        members.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it)
            members.emplace_back(&it.key(), &it.value());
        // Byte order of UTF-8 is the order of Unicode scalar values.
        std::sort(members.begin(), members.end(),
                  [](const auto &a, const auto &b) { return *a.first < *b.first; });
        // Example: {"b":1,"a":[true]} gives "{", then two-space lines "\"a\" : [" with "true" four
        // deep and "]," and then "\"b\" : 1", then "}".
        out += "{\n";
        for (std::size_t i = 0; i < members.size(); ++i) {
            out += inner;
            writeQuoted(out, *members[i].first);
            out += " : ";
            writeJson(out, *members[i].second, indent + 2);
            // A comma follows every member but the last.
            out += i + 1 < members.size() ? ",\n" : "\n";
        }
        out.append(indent, ' ');
        out += '}';
        return;
    }
    case Json::value_t::array: {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            out += inner;
            writeJson(out, v[i], indent + 2);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out.append(indent, ' ');
        out += ']';
        return;
    }
    case Json::value_t::string:
        writeQuoted(out, v.get_ref<const std::string &>());
        return;
    case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // All three number kinds go through double, so integers beyond 2^53 lose their low digits;
        // 5 prints as "5".
        out += numberText(v.get<double>());
        return;
    // Null and every other type the switch does not name print as "null".
    default:
        out += "null";
        return;
    }
}

std::string jsonText(const Json &v)
{
    std::string out;
    writeJson(out, v, 0);
    return out;
}

// Declared ahead because elementText and listText call each other for nested arrays.
std::string listText(const Nodes &items);

// Text of one list element: strings unquoted, numbers and booleans as words, objects as pretty
// JSON, arrays bracketed and joined recursively; [1,"a",[2]] gives "[1, a, [2]]".
std::string elementText(const Json &v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number())
        return numberText(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    if (v.is_object())
        return jsonText(v);
    if (v.is_array()) {
        Nodes inner;
        for (const Json &e : v)
            inner.push_back(&e);
        return "[" + listText(inner) + "]";
    }
    return std::string(kJSONPathNullText);
}

// Joins element texts with ", "; an empty list gives an empty string.
std::string listText(const Nodes &items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += elementText(*items[i]);
    }
    return out;
}

// Gives "array" only for a non-empty list of numbers, else the joined text: [1,2] gives the
// doubles 1 and 2, while [1,"x"] gives "1, x" and an empty list gives "string" with "".
JSONPathResult listResult(const Nodes &items)
{
    const bool allNumbers = !items.empty() &&
        std::all_of(items.begin(), items.end(), [](const Json *v) { return v->is_number(); });
    if (!allNumbers)
        return { "string", listText(items) };
    std::vector<double> numbers;
    numbers.reserve(items.size());
    for (const Json *v : items)
        numbers.push_back(v->get<double>());
    return { "array", std::move(numbers) };
}

// Reduction of a single selected node: booleans and null become strings, objects pretty JSON, and
// arrays go through listResult, so [] gives an empty string and [1,2] an array.
JSONPathResult valueResult(const Json &v)
{
    if (v.is_string())
        return { "string", v.get<std::string>() };
    if (v.is_number())
        return { "number", v.get<double>() };
    if (v.is_boolean())
        return { "string", std::string(v.get<bool>() ? "true" : "false") };
    if (v.is_array()) {
        Nodes items;
        items.reserve(v.size());
        for (const Json &e : v)
            items.push_back(&e);
        return listResult(items);
    }
    if (v.is_object())
        return { "string", jsonText(v) };
    return { "string", std::string(kJSONPathNullText) };
}

// ---- filters ------------------------------------------------------------------------------

const Json *resolve(const std::vector<JSONPathToken> &path, const Json &element)
{
    // The Root token that starts every filter path matches neither branch and leaves `node` on the
    // element; a wrong type, missing member or out-of-range index ends the walk with nullptr.
    const Json *node = &element;
    for (const JSONPathToken &t : path) {
        if (t.kind == JSONPathToken::Kind::Property) {
            if (!node->is_object())
                return nullptr;
            auto it = node->find(t.text);
            if (it == node->end())
                return nullptr;
            node = &*it;
        } else if (t.kind == JSONPathToken::Kind::Index) {
            if (!node->is_array())
                return nullptr;
            const auto count = static_cast<std::int64_t>(node->size());
            // Negative indexes count from the end: -1 on three elements is 2, and -4 is out of
            // range.
            const std::int64_t i = t.index < 0 ? t.index + count : t.index;
            if (i < 0 || i >= count)
                return nullptr;
            node = &(*node)[static_cast<std::size_t>(i)];
        }
    }
    return node;
}

// One side of a comparison reduced to its kind and value; `string` is a view into the Json or
// FilterValue it came from and lives only as long as they do.
struct Operand
{
    enum class Kind { Null, String, Number, Bool, Other };
    Kind kind = Kind::Other;
    std::string_view string;
    double number = 0;
    bool boolean = false;
};

// Arrays and objects stay Kind::Other, which compare never finds true.
Operand operandOf(const Json &v)
{
    Operand o;
    if (v.is_null())
        o.kind = Operand::Kind::Null;
    else if (v.is_string()) {
        o.kind = Operand::Kind::String;
        o.string = v.get_ref<const std::string &>();
    } else if (v.is_number()) {
        o.kind = Operand::Kind::Number;
        o.number = v.get<double>();
    } else if (v.is_boolean()) {
        o.kind = Operand::Kind::Bool;
        o.boolean = v.get<bool>();
    }
    return o;
}

// holdsLeaf resolves path values before calling this, so only literals arrive here in practice.
Operand operandOf(const FilterValue &v)
{
    Operand o;
    switch (v.kind) {
    case FilterValue::Kind::String:
        o.kind = Operand::Kind::String;
        o.string = v.string;
        break;
    case FilterValue::Kind::Number:
        o.kind = Operand::Kind::Number;
        o.number = v.number;
        break;
    case FilterValue::Kind::Bool:
        o.kind = Operand::Kind::Bool;
        o.boolean = v.boolean;
        break;
    case FilterValue::Kind::Null:
    case FilterValue::Kind::Path:
        o.kind = Operand::Kind::Null;
        break;
    }
    return o;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Canonically equivalent texts compare equal; otherwise the order of Unicode scalar values.
int compareTexts(std::string_view a, std::string_view b)
{
    // ASCII texts compare bytewise; anything else is normalized to NFC on both sides for every
    // comparison.
    if (isAscii(a) && isAscii(b))
        return a.compare(b);
    return text::toNFC(a).compare(text::toNFC(b));
}

// Applies `op` to any ordered type; strings arrive as their compare result against 0, so its sign
// decides.
template<typename T> bool ordered(ComparisonOp op, const T &a, const T &b)
{
    switch (op) {
    case ComparisonOp::Eq:
        return a == b;
    case ComparisonOp::Ne:
        return a != b;
    case ComparisonOp::Lt:
        return a < b;
    case ComparisonOp::Le:
        return a <= b;
    case ComparisonOp::Gt:
        return a > b;
    case ComparisonOp::Ge:
        return a >= b;
    }
    // Reached only for values outside the six named operators.
    return false;
}

// Rules: null equals only null, "!=" with one null side is true, and ordering involving null is
// false; mixed kinds give false for every operator, "!=" included, so 1 != "1" is false.
bool compare(const Operand &a, ComparisonOp op, const Operand &b)
{
    using K = Operand::Kind;
    if (a.kind == K::Null || b.kind == K::Null) {
        const bool both = a.kind == b.kind;
        if (op == ComparisonOp::Eq)
            return both;
        if (op == ComparisonOp::Ne)
            return !both;
        return false;
    }
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case K::String: {
        const int c = compareTexts(a.string, b.string);
        return ordered(op, c, 0);
    }
    case K::Number:
        return ordered(op, a.number, b.number);
    case K::Bool:
        // Booleans support only "==" and "!="; "<" and the rest are false.
        if (op == ComparisonOp::Eq)
            return a.boolean == b.boolean;
        if (op == ComparisonOp::Ne)
            return a.boolean != b.boolean;
        return false;
    default:
        return false;
    }
}

bool holds(const FilterExpression &expression, const Json &element);

// Evaluates every node kind except "&&" and "||", which holds unwinds before reaching here.
bool holdsLeaf(const FilterExpression &e, const Json &element)
{
    switch (e.kind) {
    case FilterExpression::Kind::Exists:
        // True whenever the path resolves, even to a null value.
        return resolve(e.path, element) != nullptr;
    case FilterExpression::Kind::Not:
        return !holds(*e.lhs, element);
    case FilterExpression::Kind::Comparison: {
        Operand sides[2];
        const FilterValue *values[2] = { &e.left, &e.right };
        for (int k = 0; k < 2; ++k) {
            if (values[k]->kind == FilterValue::Kind::Path) {
                const Json *v = resolve(values[k]->path, element);
                // A side whose path does not resolve makes the whole comparison false, whatever
                // the operator.
                if (!v)
                    return false;
                sides[k] = operandOf(*v);
            } else {
                sides[k] = operandOf(*values[k]);
            }
        }
        return compare(sides[0], e.op, sides[1]);
    }
    default:
        return false;
    }
}

bool holds(const FilterExpression &expression, const Json &element)
{
    // "&&"/"||" chains lean left and may be long: walk that side in a loop. The right sides
    // and "!" nest only as deep as the parser allows.
    std::vector<const FilterExpression *> spine;
    const FilterExpression *e = &expression;
    // Collects the chain from the top down to its leftmost leaf.
    while (e->kind == FilterExpression::Kind::And || e->kind == FilterExpression::Kind::Or) {
        spine.push_back(e);
        e = e->lhs.get();
    }
    // Example a && b || c parses as Or(And(a,b),c): the spine is [Or, And], a is tested first, b
    // only if a held, c only if the result so far is false.
    bool result = holdsLeaf(*e, element);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        // Short-circuit: an "&&" looks at its right side only while the result is true, an "||"
        // only while it is false.
        if ((*it)->kind == FilterExpression::Kind::And ? result : !result)
            result = holds(*(*it)->rhs, element);
    }
    return result;
}

// ---- slices -------------------------------------------------------------------------------

void applySlice(const JSONPathToken &t, const Json &array, Nodes &out)
{
    // `n` is signed so that negative bounds and the -1 stop of reverse slices can be computed.
    const auto n = static_cast<std::int64_t>(array.size());
    const std::int64_t step = t.step.value_or(1);
    // A step of zero selects nothing rather than looping forever.
    if (step == 0)
        return;
    auto normalise = [n](std::int64_t bound) {
        // Negative bounds count from the end; a bound still negative afterwards is clamped below.
        return bound < 0 ? bound + n : bound;
    };
    auto at = [&](std::int64_t i) {
        out.push_back(&array[static_cast<std::size_t>(i)]);
    };
    if (step > 0) {
        const std::int64_t start = t.start ? normalise(*t.start) : 0;
        const std::int64_t end = t.end ? normalise(*t.end) : n;
        const std::int64_t lower = std::clamp<std::int64_t>(start, 0, n);
        const std::int64_t upper = std::clamp<std::int64_t>(end, 0, n);
        // Example n=5 with [1:-1:2]: start 1, end 4, so indexes 1 and 3.
        for (std::int64_t i = lower; i < upper; i += step) {
            at(i);
            // Stops before `i += step` could run past `upper` and overflow with a huge step.
            if (step > upper - i)
                break;
        }
    } else {
        const std::int64_t start = t.start ? normalise(*t.start) : n - 1;
        // -n-1 normalizes to -1, so by default the walk runs down to index 0 inclusive.
        const std::int64_t end = t.end ? normalise(*t.end) : -n - 1;
        const std::int64_t upper = std::clamp<std::int64_t>(start, -1, n - 1);
        const std::int64_t lower = std::clamp<std::int64_t>(end, -1, n - 1);
        // Example n=4 with [::-2]: upper 3, lower -1, so indexes 3 and 1.
        for (std::int64_t i = upper; i > lower; i += step) {
            at(i);
            // The mirror of the guard above, so adding a very negative step never overflows.
            if (step < lower - i)
                break;
        }
    }
}

} // namespace

// ---- evaluator ----------------------------------------------------------------------------

JSONPathEvaluator::JSONPathEvaluator(const Json &json, std::string originalPath)
    : m_json(json)
    , m_originalPath(std::move(originalPath))
{
}

// Results are pointers into the document given to the constructor and stay valid only as long as
// it does.
std::vector<const Json *> JSONPathEvaluator::evaluate(const std::vector<JSONPathToken> &tokens, Nodes nodes)
{
    if (++m_recursionDepth > kMaxRecursionDepth) {
        // Undone by hand here because the Leave guard below does not exist yet.
        --m_recursionDepth;
        throw JSONPathError::recursionLimitExceeded(kMaxRecursionDepth);
    }
    // Restores the depth on every exit from this call, exceptions included.
    struct Leave
    {
        int &depth;
        ~Leave() { --depth; }
    } leave { m_recursionDepth };

    Nodes current = std::move(nodes);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const JSONPathToken &token = tokens[i];
        Nodes next;
        if (token.kind == JSONPathToken::Kind::RecursiveDescent) {
            // ".." lists each node and all its descendants; that list is bounded like any other,
            // then the step after ".." runs on every node of it, leniently.
            const JSONPathToken *step = i + 1 < tokens.size() ? &tokens[++i] : nullptr;
            Nodes listed;
            for (const Json *node : current) {
                // `listed` accumulates over all current nodes and descend returns its running
                // size, so the cap bounds the combined list, not each subtree.
                const std::size_t total = descend(*node, listed);
                if (total > kMaxNodes)
                    throw JSONPathError::resultTooLarge(static_cast<std::int64_t>(total),
                                                        static_cast<std::int64_t>(kMaxNodes));
            }
            if (step) {
                for (const Json *node : listed) {
                    // Lenient: descendants of the wrong type, or lacking the member or index, are
                    // skipped instead of raising errors.
                    apply(*step, *node, next, true);
                    checkSize(next);
                }
            } else {
                // Without a following token the subtree list itself is the result.
                next = std::move(listed);
            }
            // Only property and index steps extend the quoted path; other tokens leave it as it
            // was.
            if (step && step->kind == JSONPathToken::Kind::Property)
                m_currentPath += ".." + step->text;
            else if (step && step->kind == JSONPathToken::Kind::Index)
                m_currentPath += "..[" + std::to_string(step->index) + "]";
        } else {
            for (const Json *node : current) {
                // Strict: one unfitting node stops the evaluation, so "$[*].a" throws if any
                // element is not an object or lacks "a".
                apply(token, *node, next, false);
                checkSize(next);
            }
            if (token.kind == JSONPathToken::Kind::Property)
                m_currentPath += "." + token.text;
            else if (token.kind == JSONPathToken::Kind::Index)
                m_currentPath += "[" + std::to_string(token.index) + "]";
        }
        current = std::move(next);
    }
    return current;
}

std::size_t JSONPathEvaluator::descend(const Json &node, Nodes &out) const
{
    // Pre-order walk with an explicit stack; children go on in reverse to come off in order.
    // Past the cap the walk only counts, so the error can name the size without holding it.
    std::size_t total = out.size();
    Nodes stack { &node };
    while (!stack.empty()) {
        const Json *n = stack.back();
        stack.pop_back();
        // `out` stops at kMaxNodes + 1 entries, one past the cap, while `total` keeps counting the
        // rest of the subtree.
        if (++total <= kMaxNodes + 1)
            out.push_back(n);
        // Children of objects and arrays are their values, pushed in reverse iteration order so
        // they pop in forward order.
        if (n->is_structured())
            for (auto it = n->rbegin(); it != n->rend(); ++it)
                stack.push_back(&*it);
    }
    return total;
}

void JSONPathEvaluator::apply(const JSONPathToken &token, const Json &node, Nodes &out, bool lenient) const
{
    using K = JSONPathToken::Kind;
    auto mismatch = [&](const char *expected) {
        // Errors name the expected type, the node's actual type and the path reached so far.
        return JSONPathError::typeMismatch(expected, json::typeName(node), m_currentPath);
    };
    switch (token.kind) {
    case K::Root:
        // The root token keeps the node itself; evaluation starts with the document as its only
        // node.
        out.push_back(&node);
        return;
    case K::Property: {
        if (!node.is_object()) {
            if (lenient)
                return;
            throw mismatch("object");
        }
        auto it = node.find(token.text);
        if (it != node.end())
            out.push_back(&*it);
        else if (!lenient)
            throw JSONPathError::pathNotFound(m_currentPath + "." + token.text);
        return;
    }
    case K::Index: {
        if (!node.is_array()) {
            if (lenient)
                return;
            throw mismatch("array");
        }
        const auto count = static_cast<std::int64_t>(node.size());
        // Negative indexes count from the end as in resolve; the error reports the index as
        // written, with the array's size.
        const std::int64_t i = token.index < 0 ? token.index + count : token.index;
        if (i >= 0 && i < count)
            out.push_back(&node[static_cast<std::size_t>(i)]);
        else if (!lenient)
            throw JSONPathError::indexOutOfBounds(token.index, count, m_currentPath);
        return;
    }
    case K::Slice:
        // Non-arrays are skipped or rejected, as for an index.
        if (node.is_array())
            applySlice(token, node, out);
        else if (!lenient)
            throw mismatch("array");
        return;
    case K::Union:
        // Never throws: elements that don't fit the node's type or don't exist are skipped, and
        // repeated elements add the same node again.
        for (const UnionElement &e : token.elements) {
            if (e.kind == UnionElement::Kind::Property && node.is_object()) {
                auto it = node.find(e.name);
                if (it != node.end())
                    out.push_back(&*it);
            } else if (e.kind == UnionElement::Kind::Index && node.is_array()) {
                const auto count = static_cast<std::int64_t>(node.size());
                const std::int64_t i = e.index < 0 ? e.index + count : e.index;
                if (i >= 0 && i < count)
                    out.push_back(&node[static_cast<std::size_t>(i)]);
            }
        }
        return;
    case K::Wildcard:
        // Scalars have no children and contribute nothing, even in strict mode.
        if (node.is_structured())
            for (const Json &child : node)
                out.push_back(&child);
        return;
    case K::RecursiveDescent:
        // Appends the whole subtree and applies the same cap as the ".." handling in evaluate.
        if (const std::size_t total = descend(node, out); total > kMaxNodes)
            throw JSONPathError::resultTooLarge(static_cast<std::int64_t>(total),
                                                static_cast<std::int64_t>(kMaxNodes));
        return;
    case K::Filter: {
        if (!node.is_array()) {
            if (lenient)
                return;
            throw mismatch("array");
        }
        // Filter text is parsed for every array node reached, so a malformed filter only raises an
        // error once evaluation meets an array.
        const FilterExpression expression = JSONPathParser(token.text).parseFilterExpression();
        // Only the direct elements of the array are tested, each against the same parsed
        // expression.
        for (const Json &element : node)
            if (holds(expression, element))
                out.push_back(&element);
        return;
    }
    }
}

JSONPathResult evaluateJSONPath(std::string_view document, std::string_view path)
{
    Json json;
    try {
        // Both kinds of parse failure below map to the same invalidJSON error, so callers see only
        // JSONPathError.
        json = json::parse(document);
    } catch (const DecodeError &) {
        throw JSONPathError::invalidJSON("Could not parse JSON data");
    } catch (const nlohmann::json::exception &) {
        throw JSONPathError::invalidJSON("Could not parse JSON data");
    }
    return evaluateParsedJSONPath(json, path);
}

JSONPathResult evaluateParsedJSONPath(const Json &json, std::string_view path)
{
    // A scalar top level is rejected with the same message as unparsable text.
    if (!json.is_object() && !json.is_array())
        throw JSONPathError::invalidJSON("Could not parse JSON data");

    // Syntax errors in the path surface here, before any evaluation.
    const std::vector<JSONPathToken> tokens = JSONPathParser(std::string(path)).tokenizeJSONPath();
    JSONPathEvaluator evaluator(json, std::string(path));
    const Nodes nodes = evaluator.evaluate(tokens, { &json });
    // A path that selects nothing is an error, not an empty result.
    if (nodes.empty())
        throw JSONPathError::emptyResult(std::string(path));
    // A single node is reduced by its own type, so one selected array of numbers still gives an
    // "array"; several nodes give "array" only if every node is a number, e.g. 1 and 2 give [1,2]
    // but 1 and "a" give "1, a".
    if (nodes.size() == 1)
        return valueResult(*nodes.front());
    return listResult(nodes);
}

} // namespace quillpane
