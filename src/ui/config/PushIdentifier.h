#pragma once

// A push card's identifier follows its name until the user gives it a value of their own.
// The two handlers run on the user's edits only (typing in the name or the identifier field),
// never on a load, so a stored identifier with other characters stays as it is until edited.

#include <string>
#include <string_view>

namespace quillpane {

struct CardEditorState;

// Lower-cases (full Unicode), turns each space into "-" and deletes everything outside
// [a-z0-9-]. Nothing else: no trimming, no collapsing of "-", no length limit.
std::string cleanPushIdentifier(std::string_view text);

// The name field's handler: stores the name, then derives the identifier from it while the
// card is a push card whose identifier the user has not made their own.
void editName(CardEditorState &state, const std::string &name);
void autoGeneratePushIdentifier(CardEditorState &state, const std::string &name);

// The identifier field's handler, given the field's new text: stores its clean form, and
// marks the identifier as the user's own unless it is what the name gives.
void sanitizePushIdentifier(CardEditorState &state, const std::string &identifier);

} // namespace quillpane
