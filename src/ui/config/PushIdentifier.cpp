/*
 * Keeps a push card's identifier in step with its name until the user edits it.
 * cleanPushIdentifier defines the allowed form. autoGeneratePushIdentifier writes the derived form
 * under isAutoGeneratingIdentifier. sanitizePushIdentifier cleans each write and decides whether
 * the user now owns the identifier. The flag must be raised before the write and lowered after it,
 * or a derived value would count as a manual edit.
 */
#include "ui/config/PushIdentifier.h"

#include "model/Text.h"
#include "ui/config/CardEditorState.h"

namespace quillpane {

std::string cleanPushIdentifier(std::string_view text)
{
    const std::string lower = text::toLower(text);
    std::string clean;
    clean.reserve(lower.size());
    // Works byte by byte after lower-casing, so any non-ASCII byte is dropped. For example, "My
    // Card 2!" gives "my-card-2".
    for (const char c : lower) {
        if (c == ' ' || c == '-')
            clean.push_back('-');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            clean.push_back(c);
    }
    return clean;
}

void editName(CardEditorState &state, const std::string &name)
{
    state.name = name;
    autoGeneratePushIdentifier(state, name);
}

void autoGeneratePushIdentifier(CardEditorState &state, const std::string &name)
{
    if (state.selectedCategory != CardCategory::push || state.pushIdentifierManuallyEdited)
        return;
    // While the flag is up, sanitizePushIdentifier stores the value but skips the ownership check.
    state.isAutoGeneratingIdentifier = true;
    const std::string derived = cleanPushIdentifier(name);
    const bool changed = derived != state.pushIdentifier;
    state.pushIdentifier = derived;
    // The write is a change of the identifier, whose handler runs while the flag is still up.
    if (changed)
        sanitizePushIdentifier(state, derived);
    state.isAutoGeneratingIdentifier = false;
}

void sanitizePushIdentifier(CardEditorState &state, const std::string &identifier)
{
    state.pushIdentifier = identifier;
    const std::string clean = cleanPushIdentifier(identifier);
    // The cleaned form is already clean, so this recursion goes at most one level deep.
    if (clean != identifier) {
        // Writing the clean form changes the identifier again: its handler runs once more.
        state.pushIdentifier = clean;
        sanitizePushIdentifier(state, clean);
        return;
    }
    if (state.isAutoGeneratingIdentifier)
        return;
    // Typing exactly what the name would give does not take the identifier over. For example, name
    // "Disk Use" and typed "disk-use" leave it following the name.
    if (identifier == cleanPushIdentifier(state.name))
        return;
    state.pushIdentifierManuallyEdited = true;
}

} // namespace quillpane
