#pragma once

#include "platform/FilePicker.h"

#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// Answers the panel for the user: with `answer` at once, or from the event loop when `later`.
class FakeFilePicker : public FilePicker
{
public:
    void open(const FilePickerOptions &options, std::function<void(std::optional<std::string>)> done) override
    {
        shown.push_back(options);
        if (later)
            QTimer::singleShot(10, [done, answer = answer] { done(answer); });
        else
            done(answer);
    }

    std::optional<std::string> answer;
    bool later = false;
    std::vector<FilePickerOptions> shown;
};

} // namespace quillpane
