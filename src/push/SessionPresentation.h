/*
 * Defines the fixed looks an agent session can take on its card. Each one is a constant bundle of
 * status label, symbol name, colour and attention flag, and applyTo copies the bundle onto an
 * AgentSession in one step.
 */
#pragma once

#include "push/AgentSession.h"

#include <optional>
#include <string_view>

namespace quillpane {

// One of the five looks an agent session can take on its card. Applying one sets the
// status label, symbol, colour and attention flag together; `stopped` only where given.
struct SessionPresentation
{
    // The constants below point these views at string literals, which last for the whole program.
    std::string_view statusText;
    std::string_view icon;
    std::string_view color;
    bool needsAttention = false;
    std::optional<bool> stopped; // nullopt: the session keeps its value

    static const SessionPresentation running;
    static const SessionPresentation permissionNeeded;
    static const SessionPresentation needsInput;
    static const SessionPresentation attentionNeeded;
    static const SessionPresentation idle;

    void applyTo(AgentSession &session) const
    {
        session.statusText = statusText;
        session.icon = icon;
        session.color = color;
        session.needsAttention = needsAttention;
        // Only running and idle set stopped: running clears it and idle sets it. The other three
        // leave the session's value as it was.
        if (stopped)
            session.stopped = *stopped;
    }
};

// Fields in order: label, symbol, colour, needsAttention, stopped.
inline const SessionPresentation SessionPresentation::running { "Running", "play.circle.fill", "green", false,
                                                                false };
inline const SessionPresentation SessionPresentation::permissionNeeded { "Permission needed",
                                                                         "exclamationmark.triangle.fill",
                                                                         "orange", true, std::nullopt };
inline const SessionPresentation SessionPresentation::needsInput { "Needs input", "questionmark.circle.fill",
                                                                   "blue", true, std::nullopt };
inline const SessionPresentation SessionPresentation::attentionNeeded { "Attention needed", "bell.badge.fill",
                                                                        "purple", true, std::nullopt };
inline const SessionPresentation SessionPresentation::idle { "Idle", "checkmark.circle.fill", "secondary",
                                                             false, true };

} // namespace quillpane
