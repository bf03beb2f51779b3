/*
 * Converts open desktop panels to and from their stored JSON records. PanelState::of builds a
 * record from a panel's frame, keeping its left and top edges and leaving out a width or height
 * within a point of the size's default. panelStatesJson writes the records as an array of objects,
 * and readPanelStates reads such an array back, all or nothing.
 */
#include "ui/surfaces/PanelState.h"

#include "model/Json.h"

#include <cmath>

namespace quillpane {

namespace {

// Sub-point differences are what dragging leaves behind; they are not a chosen size.
constexpr double kSizeTolerance = 1;

// cardId, x, topY and size are required here; height, width and layout stay unset when the element
// lacks them.
PanelState readOne(const Json &element, const std::string &path)
{
    const json::ObjectReader reader(element, path);
    PanelState state;
    const std::string id = reader.requireString("cardId");
    const std::optional<Uuid> uuid = Uuid::parse(id);
    if (!uuid)
        json::fail(reader.pathOf("cardId"), "not a UUID");
    state.cardId = *uuid;
    state.x = reader.requireDouble("x");
    state.topY = reader.requireDouble("topY");
    state.size = reader.requireString("size");
    state.height = reader.optionalDouble("height");
    state.width = reader.optionalDouble("width");
    state.layout = reader.optionalString("layout");
    return state;
}

} // namespace

PanelState PanelState::of(const Uuid &cardId, const PanelRect &frame, DesktopWidgetSize size,
                          DesktopWidgetLayout layout)
{
    const PanelSize d = defaultSize(size);
    PanelState state;
    state.cardId = cardId;
    state.x = frame.minX();
    state.topY = frame.maxY();
    state.size = std::string(rawValue(size));
    // If the size's default height were 200, a frame 200.6 tall stores no height (0.6 ≤ 1), while
    // one 240 tall stores 240.
    if (std::abs(frame.height - d.height) > kSizeTolerance)
        state.height = frame.height;
    if (std::abs(frame.width - d.width) > kSizeTolerance)
        state.width = frame.width;
    state.layout = std::string(rawValue(layout));
    return state;
}

std::vector<PanelState> readPanelStates(const std::optional<Json> &stored)
{
    if (!stored || !stored->is_array())
        return {};
    std::vector<PanelState> states;
    try {
        for (std::size_t i = 0; i < stored->size(); ++i)
            states.push_back(readOne((*stored)[i], json::indexPath({}, i)));
    } catch (const DecodeError &) {
        // One malformed element discards the whole list, not just that element.
        return {};
    }
    return states;
}

Json panelStatesJson(const std::vector<PanelState> &states)
{
    Json out = Json::array();
    for (const PanelState &state : states) {
        Json object = Json::object();
        object["cardId"] = state.cardId.toString();
        object["x"] = state.x;
        object["topY"] = state.topY;
        object["size"] = state.size;
        json::putIfPresent(object, "height", state.height);
        json::putIfPresent(object, "width", state.width);
        json::putIfPresent(object, "layout", state.layout);
        out.push_back(std::move(object));
    }
    return out;
}

} // namespace quillpane
