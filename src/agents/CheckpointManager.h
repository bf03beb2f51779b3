#pragma once

// Git checkpoints of the project folders AI coding agents work in. A checkpoint is a commit
// without parent of the whole working tree, staged through a temporary index of its own and
// kept only by a private ref, so the user's index, HEAD and branches are never touched. All
// repository work is done by running git as a child process; nothing here blocks the main thread.

// Qt's headers first: moc cannot read <chrono> before them.
#include <QObject>
#include <QString>

#include "agents/Checkpoint.h"
#include "agents/CheckpointError.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillpane {

class Clock;

class CheckpointManager : public QObject
{
    Q_OBJECT

public:
    static constexpr std::string_view refPrefix = "refs/Quillpane-snapshots";
    static constexpr std::string_view defaultGitPath = "/usr/bin/git";
    // Temporary index files are this followed by a new UUID, in QDir::tempPath().
    static constexpr std::string_view indexFilePrefix = "Quillpane-index-";
    static constexpr std::string_view preRestoreSuffix = "-pre-restore";
    // A checkpoint is the program's own record, not the user's commit: where git knows no
    // author or committer (no user.name/user.email anywhere), it is taken under this identity,
    // given to that one commit-tree through its environment; the user's configuration is
    // never written.
    static constexpr std::string_view ownIdentityName = "Quillpane";
    static constexpr std::string_view ownIdentityEmail = "checkpoints@quillpane.invalid";

    // Absent error: success.
    using Completion = std::function<void(std::optional<CheckpointError>)>;

    // clock gives the moment a checkpoint is named after (in local time); gitPath is the program
    // run for every repository operation.
    explicit CheckpointManager(const Clock &clock, std::string gitPath = std::string(defaultGitPath),
                               QObject *parent = nullptr);
    ~CheckpointManager() override;

    // The last listing of each project, newest first. Changed on the main thread only, each
    // change followed by checkpointsChanged.
    const std::map<std::string, std::vector<Checkpoint>> &checkpointsByProject() const
    {
        return m_checkpoints;
    }

    // Every operation starts its work and returns at once; done (when given) is called once on
    // the main thread on a later turn of the event loop, and is dropped when context is given
    // and has been destroyed by then (or when the manager has).

    // Snapshots the working tree of projectPath under projectName (used unchanged in the ref
    // name), then refreshes that project's listing before done is called.
    void createCheckpoint(const std::string &projectName, const std::string &projectPath,
                          QObject *context = nullptr, Completion done = {});
    // Stores the project's checkpoints under its name; a failure stores an empty list.
    void listCheckpoints(const std::string &projectName, const std::string &projectPath,
                         QObject *context = nullptr, std::function<void()> done = {});
    // Takes a safety checkpoint under the project name followed by "-pre-restore", then checks
    // the checkpoint's files out into the working tree. The project's own listing is not refreshed.
    void restoreCheckpoint(const Checkpoint &checkpoint, const std::string &projectPath,
                           QObject *context = nullptr, Completion done = {});
    // Deletes the refs of the project's current listing (and no other), then stores an empty list.
    void clearCheckpoints(const std::string &projectName, const std::string &projectPath,
                          QObject *context = nullptr, std::function<void()> done = {});

    // The timestamp of ref names and commit messages: "yyyy-MM-dd_HH-mm-ss" in local time, ASCII
    // digits whatever the locale. parseTimestamp accepts exactly that form of a real moment.
    static std::string formatTimestamp(std::chrono::system_clock::time_point moment);
    static std::optional<std::chrono::sys_seconds> parseTimestamp(std::string_view text);

signals:
    void checkpointsChanged(const QString &projectName);

private:
    using GitResult = std::variant<std::string, CheckpointError>;
    using GitCompletion = std::function<void(GitResult)>;

    void runGit(std::vector<std::string> arguments, const std::string &folder,
                std::vector<std::pair<std::string, std::string>> environment, GitCompletion done);
    using Environment = std::vector<std::pair<std::string, std::string>>;
    // The environment commit-tree needs in `folder`: the program's own identity for each of
    // author and committer that git cannot name there, nothing for one it can.
    void identityEnvironment(const std::string &folder, std::function<void(Environment)> done);
    std::optional<Checkpoint> parseRefLine(std::string_view line, const std::string &projectName) const;
    void store(const std::string &projectName, std::vector<Checkpoint> checkpoints);

    const Clock &m_clock;
    std::string m_gitPath;
    std::map<std::string, std::vector<Checkpoint>> m_checkpoints;
};

} // namespace quillpane
