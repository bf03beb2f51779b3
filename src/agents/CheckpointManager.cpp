/*
 * Makes, lists, restores and clears git checkpoints of a project folder by running git
 * asynchronously through ProcessRun, starting each step from the previous one's completion. A
 * checkpoint is a commit kept under a ref named refPrefix/project/timestamp. It is built through a
 * throwaway index file, so creating one leaves the project's own index and HEAD as they were. It
 * is then read back by a listing into m_checkpoints, which emits checkpointsChanged. Each step
 * holds a QPointer to the manager and stops once it is gone, and answers go through Caller, so a
 * destroyed context gets none.
 */
#include "agents/CheckpointManager.h"

#include "model/Clock.h"
#include "model/Text.h"
#include "platform/RunLater.h"
#include "sources/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

namespace quillpane {

namespace {

// Converts by explicit byte length, so an embedded NUL byte does not cut the text short.
QString qtText(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// git's output as text: trimmed at both ends, and empty when it is not UTF-8.
std::string outputText(const std::string &bytes)
{
    // Non-UTF-8 output thus reads as empty, which createCheckpoint reports as "produced no output"
    // for write-tree and commit-tree.
    if (!text::isValidUtf8(bytes))
        return {};
    return text::trimmed(bytes);
}

// Whether the caller still wants its answer.
struct Caller
{
    // hasContext tells "no context given" (always answer) apart from "context given and since
    // destroyed" (never answer); a QPointer alone reads null in both cases.
    bool hasContext = false;
    QPointer<QObject> context;

    explicit Caller(QObject *object)
        : hasContext(object != nullptr)
        , context(object)
    {
    }
    bool wantsAnswer() const { return !hasContext || !context.isNull(); }
};

void removeIndex(const QString &path)
{
    // Failures are of no consequence: the file may never have been written. git's lock file
    // goes too, in case git was stopped while holding it.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
}

} // namespace

CheckpointManager::CheckpointManager(const Clock &clock, std::string gitPath, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_gitPath(std::move(gitPath))
{
}

CheckpointManager::~CheckpointManager() = default;

std::string CheckpointManager::formatTimestamp(std::chrono::system_clock::time_point moment)
{
    // The time point is cut to whole seconds and broken down in local time, the same reading
    // parseTimestamp undoes; the result has the 19-character shape YYYY-MM-DD_hh-mm-ss.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    // Formatted by hand: digits stay ASCII whatever locale the process runs in.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d_%02d-%02d-%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::optional<std::chrono::sys_seconds> CheckpointManager::parseTimestamp(std::string_view text)
{
    static constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd";
    // The shape check runs first: exactly 19 characters, a digit wherever shape has 'd' and the
    // same separator everywhere else, so number() below only ever reads digits.
    if (text.size() != shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i])
            return std::nullopt;
    }
    // Reads a fixed run of at most four decimal digits, so the value cannot overflow an int.
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm local {};
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(5, 2) - 1;
    local.tm_mday = number(8, 2);
    local.tm_hour = number(11, 2);
    local.tm_min = number(14, 2);
    local.tm_sec = number(17, 2);
    // -1 lets mktime decide for itself whether daylight saving applies at that local moment.
    local.tm_isdst = -1;
    // The requested fields are copied because mktime rewrites local in place.
    const std::tm asked = local;
    const std::time_t seconds = std::mktime(&local);
    // mktime carries out-of-range fields over ("02-30" becomes March): only a real moment counts.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_year != asked.tm_year ||
        local.tm_mon != asked.tm_mon || local.tm_mday != asked.tm_mday || local.tm_hour != asked.tm_hour ||
        local.tm_min != asked.tm_min || local.tm_sec != asked.tm_sec)
        return std::nullopt;
    // sys_seconds holds seconds since the epoch, so the local reading becomes an absolute moment
    // here.
    return std::chrono::sys_seconds(std::chrono::seconds(seconds));
}

void CheckpointManager::runGit(std::vector<std::string> arguments, const std::string &folder,
                               std::vector<std::pair<std::string, std::string>> environment,
                               GitCompletion done)
{
    ProcessRun::Request request;
    request.program = m_gitPath;
    request.arguments = std::move(arguments);
    request.workingDirectory = folder;
    // Only the temporary-index steps and the identity fallback pass variables here; every other
    // call passes none.
    request.environment = std::move(environment);
    // No time-out: staging a large tree takes as long as it takes, and it never holds up the
    // main thread. done is called even once the manager is gone, so temporary files are removed.
    ProcessRun::start(std::move(request), nullptr, [done = std::move(done)](ProcessRun::Outcome outcome) {
        using Ending = ProcessRun::Outcome::Ending;
        // Each ending leads to exactly one call of done: a clean exit yields trimmed standard
        // output, and anything else yields a CheckpointError from standard error or the start
        // error.
        switch (outcome.ending) {
        case Ending::exited:
            if (outcome.exitCode == 0)
                return done(outputText(outcome.output));
            return done(CheckpointError::gitFailed(outputText(outcome.error)));
        case Ending::signalled:
            return done(CheckpointError::gitFailed(outputText(outcome.error)));
        case Ending::failedToStart:
            return done(CheckpointError::launchFailed(outcome.startError));
        case Ending::outputLimitExceeded:
            return done(CheckpointError::gitFailed("output exceeded the limit of 16 MiB"));
        case Ending::timedOut:
        // These carry no git message, so they leave the switch and end as gitFailed with an empty
        // detail, whose text is just "Git error: ".
        case Ending::abandoned:
            break;
        }
        done(CheckpointError::gitFailed({}));
    });
}

void CheckpointManager::createCheckpoint(const std::string &projectName, const std::string &projectPath,
                                         QObject *context, Completion done)
{
    // finish is the single exit of the operation: it answers only if done was given and the
    // caller's context, when there was one, still exists.
    auto finish = [caller = Caller(context), done = std::move(done)](std::optional<CheckpointError> error) {
        if (done && caller.wantsAnswer())
            done(std::move(error));
    };
    // Early failures also arrive on a later turn, so done is never called before createCheckpoint
    // returns.
    const auto failLater = [&](CheckpointError error) {
        runLater(this, [finish = std::move(finish), error = std::move(error)]() mutable {
            finish(std::move(error));
        });
    };
    // An empty path fails as directoryNotFound without asking the file system.
    if (projectPath.empty() || !QFileInfo::exists(qtText(projectPath)))
        return failLater(CheckpointError::directoryNotFound());
    // Checking the git binary up front reports its path rather than a launch error.
    if (!QFileInfo::exists(qtText(m_gitPath)))
        return failLater(CheckpointError::gitFailed("git not found at " + m_gitPath));

    QPointer<CheckpointManager> self(this);
    // The output is not used: the call only confirms the folder is in a repository, and outside
    // one git's own message becomes a gitFailed error.
    runGit({ "rev-parse", "--git-dir" }, projectPath, {},
           [self, projectName, projectPath, finish = std::move(finish)](GitResult checked) mutable {
               // With the manager gone the chain ends here: no further git step and no answer.
               if (!self)
                   return;
               if (auto *error = std::get_if<CheckpointError>(&checked))
                   return finish(std::move(*error));
               // The timestamp has one-second resolution, so two checkpoints of a project in the
               // same second share a ref, and update-ref moves it to the newer commit.
               const std::string timestamp = formatTimestamp(self->m_clock.now());
               const std::string ref = std::string(refPrefix) + "/" + projectName + "/" + timestamp;
               // A fresh UUID per checkpoint keeps checkpoints running at the same time from
               // sharing an index file.
               const QString index = QDir::tempPath() + "/" + qtText(std::string(indexFilePrefix)) +
                   QUuid::createUuid().toString(QUuid::WithoutBraces);
               const std::vector<std::pair<std::string, std::string>> indexEnvironment = {
                   { "GIT_INDEX_FILE", index.toStdString() }
               };
               // Every later outcome, success or failure, deletes the temporary index through this
               // wrapper; removing it a second time after write-tree is harmless because failures
               // are ignored.
               auto finishWithIndex = [index, finish](std::optional<CheckpointError> error) mutable {
                   removeIndex(index);
                   finish(std::move(error));
               };
               self->runGit(
                   { "add", "-A" }, projectPath, indexEnvironment,
                   [=, finish = std::move(finishWithIndex)](GitResult added) mutable {
                       // The manager being gone skips finish, so the index must be removed here
                       // directly.
                       if (!self) {
                           removeIndex(index);
                           return;
                       }
                       if (auto *error = std::get_if<CheckpointError>(&added))
                           return finish(std::move(*error));
                       // write-tree turns the temporary index into a tree object and prints its
                       // name.
                       self->runGit(
                           { "write-tree" }, projectPath, indexEnvironment, [=](GitResult written) mutable {
                               // The index has served its purpose whatever happens next.
                               removeIndex(index);
                               if (!self)
                                   return;
                               if (auto *error = std::get_if<CheckpointError>(&written))
                                   return finish(std::move(*error));
                               const std::string tree = std::get<std::string>(written);
                               if (tree.empty())
                                   return finish(CheckpointError::gitFailed("write-tree produced no output"));
                               // Author and committer variables are supplied only for whichever
                               // part git cannot work out itself.
                               self->identityEnvironment(projectPath, [=](Environment identity) mutable {
                                   if (!self)
                                       return;
                                   // Without -p the commit has no parent, and commit-tree moves no
                                   // branch; it prints the new commit's name.
                                   self->runGit(
                                       { "commit-tree", tree, "-m", "Quillpane checkpoint " + timestamp },
                                       projectPath, std::move(identity), [=](GitResult committed) mutable {
                                           if (!self)
                                               return;
                                           if (auto *error = std::get_if<CheckpointError>(&committed))
                                               return finish(std::move(*error));
                                           const std::string commit = std::get<std::string>(committed);
                                           if (commit.empty())
                                               return finish(CheckpointError::gitFailed(
                                                   "commit-tree produced no output"));
                                           // update-ref creates the checkpoint ref, or moves it if
                                           // one of the same second exists.
                                           self->runGit({ "update-ref", ref, commit }, projectPath, {},
                                                        [=](GitResult updated) mutable {
                                                            if (!self)
                                                                return;
                                                            if (auto *error =
                                                                    std::get_if<CheckpointError>(&updated))
                                                                return finish(std::move(*error));
                                                            // The answer waits for a fresh listing, so
                                                            // m_checkpoints already holds the new checkpoint
                                                            // when done runs; finish always receives nullopt
                                                            // here, whatever the listing found.
                                                            self->listCheckpoints(
                                                                projectName, projectPath, self,
                                                                [finish]() mutable { finish(std::nullopt); });
                                                        });
                                       });
                               });
                           });
                   });
           });
}

void CheckpointManager::identityEnvironment(const std::string &folder, std::function<void(Environment)> done)
{
    // git var fails exactly where commit-tree would for want of an identity ("Author identity
    // unknown"), whatever gives it one: configuration at any level, git's own variables or what
    // git works out from the system.
    QPointer<CheckpointManager> self(this);
    runGit({ "var", "GIT_AUTHOR_IDENT" }, folder, {},
           [self, folder, done = std::move(done)](GitResult author) mutable {
               if (!self)
                   return;
               Environment identity;
               // Each fallback pair is added only for the part git lacks, so a configured author
               // keeps its own name even when the committer needs the fallback.
               if (std::holds_alternative<CheckpointError>(author)) {
                   identity.emplace_back("GIT_AUTHOR_NAME", std::string(ownIdentityName));
                   identity.emplace_back("GIT_AUTHOR_EMAIL", std::string(ownIdentityEmail));
               }
               self->runGit(
                   { "var", "GIT_COMMITTER_IDENT" }, folder, {},
                   [identity = std::move(identity), done = std::move(done)](GitResult committer) mutable {
                       if (std::holds_alternative<CheckpointError>(committer)) {
                           identity.emplace_back("GIT_COMMITTER_NAME", std::string(ownIdentityName));
                           identity.emplace_back("GIT_COMMITTER_EMAIL", std::string(ownIdentityEmail));
                       }
                       done(std::move(identity));
                   });
           });
}

void CheckpointManager::listCheckpoints(const std::string &projectName, const std::string &projectPath,
                                        QObject *context, std::function<void()> done)
{
    // The trailing slash limits the listing to refs inside this project's folder.
    const std::string listingPrefix = std::string(refPrefix) + "/" + projectName + "/";
    QPointer<CheckpointManager> self(this);
    // Each output line is the full ref name, a space, then the abbreviated commit name.
    runGit({ "for-each-ref", "--format=%(refname) %(objectname:short)", listingPrefix }, projectPath, {},
           [self, projectName, caller = Caller(context), done = std::move(done)](GitResult listed) {
               if (!self)
                   return;
               std::vector<Checkpoint> checkpoints;
               // A failed or empty listing leaves the list empty, and store still records and
               // announces it.
               if (const auto *output = std::get_if<std::string>(&listed); output && !output->empty()) {
                   std::string_view rest = *output;
                   while (!rest.empty()) {
                       const auto end = rest.find('\n');
                       if (auto checkpoint = self->parseRefLine(rest.substr(0, end), projectName))
                           checkpoints.push_back(std::move(*checkpoint));
                       // A final line without a newline ends the loop after being parsed.
                       rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                   }
                   // Newest first, ordered by the moment in the ref name rather than the commit's
                   // own time.
                   std::stable_sort(checkpoints.begin(), checkpoints.end(),
                                    [](const Checkpoint &a, const Checkpoint &b) { return a.date > b.date; });
               }
               self->store(projectName, std::move(checkpoints));
               if (done && caller.wantsAnswer())
                   done();
           });
}

std::optional<Checkpoint> CheckpointManager::parseRefLine(std::string_view line,
                                                          const std::string &projectName) const
{
    const auto space = line.find(' ');
    // A line with no space, an empty ref name or an empty hash is skipped.
    if (space == std::string_view::npos || space == 0 || space + 1 == line.size())
        return std::nullopt;
    const std::string_view ref = line.substr(0, space);
    const std::string_view hash = line.substr(space + 1);
    // git matches the listing prefix as a pattern, so a name with "*" or "[" in it, or one that
    // is a folder of another project's refs, would bring in refs that are not this project's:
    // those must never be listed (and so never cleared) under it.
    const std::string listingPrefix = std::string(refPrefix) + "/" + projectName + "/";
    if (!ref.starts_with(listingPrefix))
        return std::nullopt;
    const std::string_view last = ref.substr(listingPrefix.size());
    // Only refs exactly one level below the project's folder count: with project "a", a ref ending
    // in "a/b/" plus a timestamp belongs to project "a/b" and is skipped.
    if (last.find('/') != std::string_view::npos)
        return std::nullopt;
    // A last component that is not a real local moment drops the ref.
    const auto date = parseTimestamp(last);
    if (!date)
        return std::nullopt;
    return Checkpoint { std::string(ref), *date, std::string(hash), projectName };
}

void CheckpointManager::restoreCheckpoint(const Checkpoint &checkpoint, const std::string &projectPath,
                                          QObject *context, Completion done)
{
    auto finish = [caller = Caller(context), done = std::move(done)](std::optional<CheckpointError> error) {
        if (done && caller.wantsAnswer())
            done(std::move(error));
    };
    QPointer<CheckpointManager> self(this);
    // A safety checkpoint of the current files comes first, under the project name plus
    // preRestoreSuffix, so it lists under that name and not the project's own.
    createCheckpoint(checkpoint.projectName + std::string(preRestoreSuffix), projectPath, this,
                     [self, hash = checkpoint.commitHash, projectPath,
                      finish = std::move(finish)](std::optional<CheckpointError> error) mutable {
                         // If the safety checkpoint fails, the restore stops and passes that error
                         // on.
                         if (error || !self)
                             return finish(std::move(error));
                         // checkout of a commit with pathspec "." rewrites and stages every file
                         // the commit holds; files absent from it are left in place. The commit is
                         // found by its abbreviated name.
                         self->runGit({ "checkout", hash, "--", "." }, projectPath, {},
                                      [self, finish = std::move(finish)](GitResult checkedOut) mutable {
                                          if (!self)
                                              return;
                                          if (auto *failure = std::get_if<CheckpointError>(&checkedOut))
                                              return finish(std::move(*failure));
                                          finish(std::nullopt);
                                      });
                     });
}

void CheckpointManager::clearCheckpoints(const std::string &projectName, const std::string &projectPath,
                                         QObject *context, std::function<void()> done)
{
    // Deletes the refs of the last listing stored for this project, not whatever git holds now;
    // with no stored listing, nothing is deleted.
    auto refs = std::make_shared<std::vector<std::string>>();
    if (const auto found = m_checkpoints.find(projectName); found != m_checkpoints.end())
        for (const auto &checkpoint : found->second)
            refs->push_back(checkpoint.id);

    struct Clearing
    {
        QPointer<CheckpointManager> self;
        std::string projectName;
        std::string projectPath;
        std::shared_ptr<std::vector<std::string>> refs;
        Caller caller;
        std::function<void()> done;
    };
    // All of the loop's state sits in one shared Clearing, which each step copy keeps alive.
    auto clearing = std::make_shared<Clearing>(
        Clearing { this, projectName, projectPath, std::move(refs), Caller(context), std::move(done) });

    // One ref after another, in list order; a failure only moves on to the next.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    *step = [clearing, weakStep = std::weak_ptr(step)](std::size_t next) {
        auto &c = *clearing;
        if (!c.self)
            return;
        // After the last ref, the project's list is emptied and announced, even if some deletions
        // failed.
        if (next == c.refs->size()) {
            c.self->store(c.projectName, {});
            if (c.done && c.caller.wantsAnswer())
                c.done();
            return;
        }
        c.self->runGit({ "update-ref", "-d", (*c.refs)[next] }, c.projectPath, {},
                       [step = weakStep.lock(), next](GitResult) {
                           if (step)
                               (*step)(next + 1);
                       });
    };
    // Started on a later turn like every other operation, even with nothing to delete.
    runLater(this, [step] { (*step)(0); });
}

void CheckpointManager::store(const std::string &projectName, std::vector<Checkpoint> checkpoints)
{
    // Replaces the project's whole list, then announces it by project name.
    m_checkpoints[projectName] = std::move(checkpoints);
    emit checkpointsChanged(qtText(projectName));
}

} // namespace quillpane
