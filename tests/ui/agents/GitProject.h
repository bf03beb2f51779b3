/*
 * Sets up, for the lifetime of one object, a repository with one committed file. Before that it
 * points git's identity, configuration lookup, repository search bound, the temporary folder and
 * the process time zone at fixed values through environment variables. Each variable's earlier
 * value is recorded on its first change and put back by the destructor, which also makes the C
 * library re-read the zone. Files are read and written relative to the app folder, where git is
 * also run.
 */
#pragma once

// A git repository in a temporary folder for the checkpoint views, with git's configuration and
// temporary files kept inside it and a fixed committer.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include <ctime>

namespace quillpane::test {

class GitProject
{
public:
    GitProject()
    {
        // tmp and app are made under the temporary root; TMPDIR and the repository both live
        // there.
        QDir(m_root.path()).mkpath("tmp");
        QDir(m_root.path()).mkpath("app");
        set("TMPDIR", m_root.path() + "/tmp");
        set("GIT_AUTHOR_NAME", "Test Author");
        set("GIT_AUTHOR_EMAIL", "author@example.com");
        set("GIT_COMMITTER_NAME", "Test Committer");
        set("GIT_COMMITTER_EMAIL", "committer@example.com");
        set("GIT_CONFIG_NOSYSTEM", "1");
        set("GIT_CONFIG_GLOBAL", "/dev/null");
        set("GIT_CEILING_DIRECTORIES", m_root.path());
        // Checkpoints are named in local time: the same zone as the views' dates.
        set("TZ", "UTC");
        ::tzset();
        // Runs only after every variable is set, so init and commit see the fixed identity and
        // configuration. The commit leaves tracked.txt committed as "first\n".
        git({ "init", "-q", "-b", "main" });
        write("tracked.txt", "first\n");
        git({ "add", "." });
        git({ "commit", "-q", "-m", "initial" });
    }
    ~GitProject()
    {
        // A variable that was unset before is unset again, and the others get their old bytes
        // back.
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        ::tzset();
    }
    // Copies are deleted, since two objects would each restore the environment in their
    // destructors.
    GitProject(const GitProject &) = delete;
    GitProject &operator=(const GitProject &) = delete;

    std::string path() const { return (m_root.path() + "/app").toStdString(); }
    void write(const std::string &name, const std::string &content) const
    {
        // Truncates, so a shorter write leaves no old bytes behind; binary mode keeps newlines
        // exactly as given.
        std::ofstream(path() + "/" + name, std::ios::binary | std::ios::trunc) << content;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(path() + "/" + name, std::ios::binary);
        // Returns an empty string when the file cannot be opened.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void git(const QStringList &arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(path()));
        process.start(QStringLiteral("/usr/bin/git"), arguments);
        // Blocks for up to ten seconds while git runs.
        process.waitForFinished(10000);
    }

private:
    void set(const char *name, const QString &value)
    {
        // Only the first set of a name records its original, so setting it again still restores
        // the value from before the object existed.
        if (!m_saved.contains(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toLocal8Bit());
    }

    QTemporaryDir m_root;
    // nullopt marks a variable that was unset.
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

} // namespace quillpane::test
