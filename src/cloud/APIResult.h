#pragma once

#include "cloud/APIFailure.h"

#include <optional>
#include <utility>

namespace quillpane {

// The outcome of one cloud call: a value, or why there is none.
template<typename T> struct APIResult
{
    std::optional<T> value;
    std::optional<APIFailure> failure;

    static APIResult success(T v) { return { std::move(v), std::nullopt }; }
    static APIResult failed(APIFailure f) { return { std::nullopt, std::move(f) }; }
    bool ok() const { return value.has_value(); }
};

// For calls without a result.
struct APINothing
{
};

} // namespace quillpane
