/*
 * A test double for ActionRunner that stores each requested run with its completion callback
 * instead of executing it, so a test decides when and how each run ends by calling finish.
 * substitute expands the three placeholder forms and writes any other name back unchanged.
 * resolveScript builds a command preview from the action's path and args through substitute, with
 * "/scripts" as the working directory.
 */
#pragma once

// Records the runs the action views ask for and finishes them when the test says so.
// Templates expand "${card.name}", "${item.title}" and "${input.<id>}"; other names stay.

#include "ui/actions/ActionRunner.h"

#include <functional>
#include <string>
#include <vector>

namespace quillpane::test {

class FakeActionRunner : public ActionRunner
{
public:
    struct Run
    {
        CardAction action;
        ActionRunInput input;
        std::function<void(const ActionOutcome &)> done;
    };

    void run(const CardAction &action, const ActionRunInput &input,
             std::function<void(const ActionOutcome &)> done) override
    {
        // The callback is stored, not called; a run stays pending until finish reaches it.
        runs.push_back({ action, input, std::move(done) });
    }

    std::string substitute(const std::string &text, const ActionRunInput &input) const override
    {
        std::string out;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t open = text.find("${", pos);
            // Without a "${", or without a closing brace after it, the rest of the text is copied
            // as is, so "a ${x" stays "a ${x".
            const std::size_t close = open == std::string::npos ? open : text.find('}', open + 2);
            if (close == std::string::npos) {
                out += text.substr(pos);
                break;
            }
            out += text.substr(pos, open - pos);
            // For "${input.city}", the name starts two past the "${" and stops before the brace,
            // giving "input.city".
            const std::string name = text.substr(open + 2, close - open - 2);
            if (name == "card.name")
                out += input.cardConfig.name;
            else if (name == "item.title")
                out += input.item ? input.item->title : "";
            else if (name.rfind("input.", 0) == 0)
                out += input.inputValues.count(name.substr(6)) ? input.inputValues.at(name.substr(6)) : "";
            else
                out += "${" + name + "}";
            pos = close + 1;
        }
        return out;
    }

    ScriptCommandPreview resolveScript(const CardAction &action, const ActionRunInput &input) const override
    {
        ScriptCommandPreview preview;
        preview.program = substitute(action.exec.path.value_or(""), input);
        for (const std::string &arg : action.exec.args.value_or(std::vector<std::string> {}))
            preview.arguments.push_back(substitute(arg, input));
        preview.workingDirectory = "/scripts";
        return preview;
    }

    // Finishes the oldest unfinished run.
    void finish(ActionOutcome outcome)
    {
        // A run whose callback is null has already finished, so the first one still holding a
        // callback is the oldest pending run.
        for (Run &run : runs)
            if (run.done) {
                // The callback is moved out and nulled before the call, so a callback that calls
                // finish again reaches the next pending run instead of this one.
                auto done = std::move(run.done);
                run.done = nullptr;
                done(outcome);
                return;
            }
    }

    std::vector<Run> runs;
};

} // namespace quillpane::test
