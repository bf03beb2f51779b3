#pragma once

// One step of a JSONPath, as the tokenizer produces it. Tokens compare equal when they
// have the same kind and equal payloads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// One member of a union step: a name or an index.
struct UnionElement
{
    enum class Kind { Index, Property };

    Kind kind = Kind::Index;
    std::int64_t index = 0;
    std::string name;

    static UnionElement makeIndex(std::int64_t i) { return { Kind::Index, i, {} }; }
    static UnionElement makeProperty(std::string n) { return { Kind::Property, 0, std::move(n) }; }

    bool operator==(const UnionElement &) const = default;
};

struct JSONPathToken
{
    enum class Kind { Property, Index, Slice, Union, Filter, Root, Wildcard, RecursiveDescent };

    Kind kind = Kind::Root;
    // The member name of a property step, or the raw filter text of a filter step.
    std::string text;
    std::int64_t index = 0;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    std::optional<std::int64_t> step;
    std::vector<UnionElement> elements;

    static JSONPathToken property(std::string name);
    static JSONPathToken makeIndex(std::int64_t i);
    static JSONPathToken slice(std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                               std::optional<std::int64_t> step);
    static JSONPathToken unionOf(std::vector<UnionElement> elements);
    static JSONPathToken filter(std::string text);
    static JSONPathToken root() { return {}; }
    static JSONPathToken wildcard();
    static JSONPathToken recursiveDescent();

    bool operator==(const JSONPathToken &) const = default;
};

} // namespace quillpane
