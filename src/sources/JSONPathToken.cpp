/*
 * Named constructors for JSONPathToken. Each starts from a default token and sets only its kind
 * and that kind's payload. Unused fields stay at their defaults, so the defaulted equality
 * compares two tokens of one kind by payload alone.
 */
#include "sources/JSONPathToken.h"

#include <utility>

namespace quillpane {

// Property and filter tokens share the text field; only kind tells them apart.
JSONPathToken JSONPathToken::property(std::string name)
{
    JSONPathToken t;
    t.kind = Kind::Property;
    t.text = std::move(name);
    return t;
}

JSONPathToken JSONPathToken::makeIndex(std::int64_t i)
{
    JSONPathToken t;
    t.kind = Kind::Index;
    t.index = i;
    return t;
}

// Each bound stays optional as given; no default start, end or step is filled in here.
JSONPathToken JSONPathToken::slice(std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                                   std::optional<std::int64_t> step)
{
    JSONPathToken t;
    t.kind = Kind::Slice;
    t.start = start;
    t.end = end;
    t.step = step;
    return t;
}

JSONPathToken JSONPathToken::unionOf(std::vector<UnionElement> elements)
{
    JSONPathToken t;
    t.kind = Kind::Union;
    t.elements = std::move(elements);
    return t;
}

JSONPathToken JSONPathToken::filter(std::string text)
{
    JSONPathToken t;
    t.kind = Kind::Filter;
    t.text = std::move(text);
    return t;
}

JSONPathToken JSONPathToken::wildcard()
{
    JSONPathToken t;
    t.kind = Kind::Wildcard;
    return t;
}

JSONPathToken JSONPathToken::recursiveDescent()
{
    JSONPathToken t;
    t.kind = Kind::RecursiveDescent;
    return t;
}

} // namespace quillpane
