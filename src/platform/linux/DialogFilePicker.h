#pragma once

#include "platform/FilePicker.h"

namespace quillpane {

// The open panel as a window-modal-free QFileDialog: one existing file, never blocking.
class DialogFilePicker : public FilePicker
{
public:
    void open(const FilePickerOptions &options,
              std::function<void(std::optional<std::string>)> done) override;
};

} // namespace quillpane
