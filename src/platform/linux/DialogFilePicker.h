#pragma once

#include "platform/FilePicker.h"

#include <functional>

class QWidget;

namespace quillpane {

// The open panel as the desktop's own file dialog (the portal's or the desktop theme's, where
// Qt's platform theme offers one; Qt's dialog otherwise), never blocking, and parented to the
// program's visible window so that it opens above it.
class DialogFilePicker : public FilePicker
{
public:
    // The window a dialog belongs to, or null when none shows.
    using DialogParent = std::function<QWidget *()>;

    void setDialogParent(DialogParent parent) { m_dialogParent = std::move(parent); }

    void open(const FilePickerOptions &options,
              std::function<void(std::optional<std::string>)> done) override;

private:
    DialogParent m_dialogParent;
};

} // namespace quillpane
