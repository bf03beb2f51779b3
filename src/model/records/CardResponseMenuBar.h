/*
 * Declares the status-bar defaults record from a card-data response, with a JSON reader and writer
 * and a std::hash specialization so the enclosing configuration can hash it.
 */
#pragma once

#include "model/JsonFwd.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quillpane {

// Status-bar defaults inside a card-data response's configuration.
struct CardResponseMenuBar
{
    // Unset means the response did not say; nothing here supplies a default.
    std::optional<bool> enabled;
    std::optional<std::string> background;
    std::optional<std::string> textColor;

    static CardResponseMenuBar fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardResponseMenuBar &) const = default;
};

Json toJson(const CardResponseMenuBar &menuBar);

} // namespace quillpane

template<> struct std::hash<quillpane::CardResponseMenuBar>
{
    std::size_t operator()(const quillpane::CardResponseMenuBar &menuBar) const noexcept;
};
