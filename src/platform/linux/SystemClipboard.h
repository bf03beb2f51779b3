#pragma once

#include "platform/Clipboard.h"

namespace quillpane {

// The desktop's clipboard selection (not the primary selection of X11).
class SystemClipboard : public Clipboard
{
public:
    void clear() override;
    void setText(const std::string &text) override;
    std::string text() const override;
};

} // namespace quillpane
