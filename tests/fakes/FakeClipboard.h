#pragma once

#include "platform/Clipboard.h"

namespace quillpane {

// A clipboard of its own, so a test never touches the desktop's.
class FakeClipboard : public Clipboard
{
public:
    void clear() override
    {
        content.clear();
        ++clears;
    }
    void setText(const std::string &text) override
    {
        content = text;
        ++writes;
    }
    std::string text() const override { return content; }

    std::string content;
    int writes = 0;
    int clears = 0;
};

} // namespace quillpane
