#pragma once

#include "platform/UrlOpener.h"

#include <vector>

namespace quillpane {

// Keeps what would have opened, in order.
class FakeUrlOpener : public UrlOpener
{
public:
    std::vector<QUrl> opened;
    bool accepts = true;

protected:
    bool handOver(const QUrl &url) override
    {
        opened.push_back(url);
        return accepts;
    }
};

} // namespace quillpane
