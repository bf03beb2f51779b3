#pragma once

namespace quillpane {

// Asks desktop widgets to re-read the snapshot. There is no widget host to notify yet, so
// the default does nothing; the snapshot in the app-group defaults is what widgets read.
class WidgetReloader
{
public:
    virtual ~WidgetReloader() = default;
    virtual void reloadAllTimelines() { }
};

} // namespace quillpane
