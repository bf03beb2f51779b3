#pragma once

#include "agents/AgentMessage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// One tracked coding agent: who it is, where its files lie, how its history lines read.
// Immutable; parseLine is pure and safe on any thread.
class AIAgentTracker
{
public:
    virtual ~AIAgentTracker() = default;

    virtual std::string id() const = 0;
    virtual std::string name() const = 0;
    // A symbol name of the symbol catalog.
    virtual std::string icon() const = 0;
    // A colour name of the colour table ("orange").
    virtual std::string color() const = 0;
    // The agent's data folder, "~" for the home folder.
    virtual std::string expectedDirectory() const = 0;
    virtual std::string historyFileName() const = 0;

    // Every tracker counts as installed; detection offers each one not enabled yet.
    virtual bool isInstalled() const { return true; }
    virtual std::optional<AgentMessage> parseLine(std::string_view line) const = 0;
    // expectedDirectory with a leading "~" made `home`, then historyFileName.
    std::string historyFilePath(std::string_view home) const;
};

class ClaudeCodeTracker final : public AIAgentTracker
{
public:
    std::string id() const override { return "claude-code"; }
    std::string name() const override { return "Claude Code"; }
    std::string icon() const override { return "brain.head.profile"; }
    std::string color() const override { return "orange"; }
    std::string expectedDirectory() const override { return "~/.claude"; }
    std::string historyFileName() const override { return "history.jsonl"; }
    std::optional<AgentMessage> parseLine(std::string_view line) const override;
};

class CodexTracker final : public AIAgentTracker
{
public:
    std::string id() const override { return "codex"; }
    std::string name() const override { return "Codex CLI"; }
    std::string icon() const override { return "sparkles"; }
    std::string color() const override { return "green"; }
    std::string expectedDirectory() const override { return "~/.codex"; }
    std::string historyFileName() const override { return "history.jsonl"; }
    std::optional<AgentMessage> parseLine(std::string_view line) const override;
};

// Claude Code, then Codex CLI; built once.
const std::vector<const AIAgentTracker *> &allAgentTrackers();
// Exact, case-sensitive id match; nullptr for none.
const AIAgentTracker *findAgentTracker(std::string_view id);

} // namespace quillpane
