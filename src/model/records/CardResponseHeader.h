#pragma once

#include "model/JsonFwd.h"

#include <cstddef>
#include <functional>
#include <string>

namespace quillpane {

// A request header inside a card-data response's configuration; both keys are required.
struct CardResponseHeader
{
    std::string key;
    std::string value;

    static CardResponseHeader fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardResponseHeader &) const = default;
};

Json toJson(const CardResponseHeader &header);

} // namespace quillpane

template<> struct std::hash<quillpane::CardResponseHeader>
{
    std::size_t operator()(const quillpane::CardResponseHeader &header) const noexcept;
};
