#pragma once

// Where a card's data comes from: fetched by the application (`pull` with a mode) or sent
// by other programs addressed by an identifier (`push`).

#include "model/JsonFwd.h"
#include "model/records/PullMode.h"

#include <optional>
#include <string>
#include <variant>

namespace quillpane {

class CardSource
{
public:
    enum class Case { pull, push };

    CardSource() = default; // pull(http)
    static CardSource pull(PullMode mode) { return CardSource(mode); }
    static CardSource push(std::string identifier) { return CardSource(std::move(identifier)); }

    Case kind() const { return m_payload.index() == 0 ? Case::pull : Case::push; }
    bool isPull() const { return kind() == Case::pull; }
    bool isPush() const { return kind() == Case::push; }
    bool isPull(PullMode mode) const { return pullMode() == mode; }
    std::optional<PullMode> pullMode() const;
    // nullptr for a pull source.
    const std::string *pushIdentifier() const { return std::get_if<std::string>(&m_payload); }

    // The tracker id of an AI-agent card ("ai-" + id, maybe with a "-" and 8+ hex-digit
    // suffix that is dropped); nullopt for pull sources and other push identifiers.
    std::optional<std::string> aiAgentTrackerId() const;

    // Reads the current form and the older ones ("remote", "localPush", "fileWatch", "aiAgent").
    static CardSource fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardSource &) const = default;

private:
    explicit CardSource(PullMode mode)
        : m_payload(mode)
    {
    }
    explicit CardSource(std::string identifier)
        : m_payload(std::move(identifier))
    {
    }

    std::variant<PullMode, std::string> m_payload = PullMode::http;
};

// Always the current form: {"pull":{"mode":...}} or {"push":{"identifier":...}}.
Json toJson(const CardSource &source);

} // namespace quillpane
