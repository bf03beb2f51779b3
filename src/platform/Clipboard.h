#pragma once

#include <string>

namespace quillpane {

// The desktop's clipboard for plain text, behind an interface so that views need no desktop
// and tests can read what was copied. The widget implementation lives with the UI.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Empties the clipboard, whatever formats it held.
    virtual void clear() = 0;
    // Replaces the clipboard's content with `text` (UTF-8), unchanged, as plain text.
    virtual void setText(const std::string &text) = 0;
    // The clipboard's plain text; empty when it holds none.
    virtual std::string text() const = 0;
};

} // namespace quillpane
