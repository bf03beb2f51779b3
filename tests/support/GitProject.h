#pragma once

// A git repository in a temporary folder, with git's configuration and temporary files kept
// inside it and a fixed author and committer, for the checkpoint tests.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <ctime>

namespace quillpane::test {

// Sets environment variables for its own life and puts the old values back.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const char *name, const QByteArray &value)
    {
        if (!m_saved.contains(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        if (!m_saved.contains(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        ::tzset();
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

class GitProject
{
public:
    using Files = std::vector<std::pair<std::string, std::string>>;

    // The repository ("app" below root()) is made in the time zone given, with one commit
    // holding the files.
    explicit GitProject(const char *timeZone = "UTC", const Files &firstCommit = { { "tracked.txt", "first\n" } })
    {
        QDir(root()).mkpath("tmp");
        QDir(root()).mkpath("app");
        m_environment.set("TMPDIR", tmp().toLocal8Bit());
        m_environment.set("GIT_AUTHOR_NAME", "Test Author");
        m_environment.set("GIT_AUTHOR_EMAIL", "author@example.com");
        m_environment.set("GIT_COMMITTER_NAME", "Test Committer");
        m_environment.set("GIT_COMMITTER_EMAIL", "committer@example.com");
        m_environment.set("GIT_CONFIG_NOSYSTEM", "1");
        m_environment.set("GIT_CONFIG_GLOBAL", "/dev/null");
        // Never find a repository above the temporary folder.
        m_environment.set("GIT_CEILING_DIRECTORIES", root().toLocal8Bit());
        // Checkpoints are named in local time.
        m_environment.set("TZ", timeZone);
        ::tzset();
        git({ "init", "-q", "-b", "main" });
        for (const auto &[name, content] : firstCommit)
            write(name, content);
        git({ "add", "." });
        git({ "commit", "-q", "-m", "initial" });
    }
    GitProject(const GitProject &) = delete;
    GitProject &operator=(const GitProject &) = delete;

    QString root() const { return m_root.path(); }
    // A private temporary folder, so leftover files can be counted.
    QString tmp() const { return root() + "/tmp"; }
    std::string path() const { return (root() + "/app").toStdString(); }
    ScopedEnvironment &environment() { return m_environment; }

    void write(const std::string &name, const std::string &content) const
    {
        std::ofstream(path() + "/" + name, std::ios::binary | std::ios::trunc) << content;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(path() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs git in the repository and returns its trimmed output; a failure fails the test.
    std::string git(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(path()));
        process.start(QStringLiteral("/usr/bin/git"), arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 0)
            << arguments.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
    }

private:
    QTemporaryDir m_root;
    ScopedEnvironment m_environment;
};

} // namespace quillpane::test
