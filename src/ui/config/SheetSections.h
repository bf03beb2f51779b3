#pragma once

// Which sections the add/edit sheet shows, in which order, and when it may save. A section
// that does not apply is absent, never disabled; its values stay in the editor state.

#include <string_view>
#include <vector>

namespace quillpane {

struct CardEditorState;

// In form order.
enum class SheetSection {
    cardType,
    cardDetails,
    pushEndpoints,
    cloudSync,
    menuBarAppearance,
    parsingMode,
    authentication,
    actionAuthentication,
    customHeaders,
    responseExtraction, // with its "Expected Data Format" card
    displayRules,
};

// The section's widget name ("cardTypeSection", ...).
std::string_view objectName(SheetSection section);
// The header title; the display-rules section brings its own and gives "".
std::string_view title(SheetSection section);

// Texts are tested as typed: spaces count as filled in.
std::vector<SheetSection> visibleSections(const CardEditorState &state, bool isEditing, bool isLoggedIn);

// False while a field that every card of the chosen kind needs is empty; the rest is
// checked when the save button is pressed.
bool isSaveEnabled(const CardEditorState &state);

} // namespace quillpane
