#pragma once

// Process-wide state a test may change (the environment, the working folder, the default
// locale and, in the GUI tests, the pointer, palettes, fonts, style and clipboard) is read
// before each test and compared after it. A test that leaves a change behind fails by name and
// the state is put back, so the tests after it run as they would alone. A test that changes
// such state puts it back itself: the scoped guards below do that even when it stops early.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace quillpane::test {

// Sets (or, with none, unsets) an environment variable for the scope; the old value comes back
// after it.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, std::optional<std::string> value)
        : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { m_old ? ::setenv(m_name.c_str(), m_old->c_str(), 1) : ::unsetenv(m_name.c_str()); }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Puts one value back when the scope ends: `get` reads it now, `set` writes it back.
template<typename Get, typename Set>
class Restoring
{
public:
    Restoring(Get get, Set set)
        : m_set(std::move(set))
        , m_saved(get())
    {
    }
    ~Restoring() { m_set(m_saved); }
    Restoring(const Restoring &) = delete;
    Restoring &operator=(const Restoring &) = delete;

private:
    Set m_set;
    decltype(std::declval<Get>()()) m_saved;
};

// The default locale for the scope.
struct ScopedLocale
{
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    Restoring<QLocale (*)(), void (*)(const QLocale &)> saved { [] { return QLocale(); }, &QLocale::setDefault };
};

class SharedStateCheck : public ::testing::EmptyTestEventListener
{
public:
    // One piece of state: `unchanged` compares it with what was read before the test, `restore`
    // writes that back.
    struct Saved
    {
        std::function<bool()> unchanged;
        std::function<void()> restore;
    };
    struct Piece
    {
        std::string name;
        std::function<Saved()> save;
    };

    template<typename Get, typename Set>
    static Piece piece(std::string name, Get get, Set set)
    {
        return Piece { std::move(name), [get, set] {
                          auto before = get();
                          return Saved { [get, before] { return get() == before; }, [set, before] { set(before); } };
                      } };
    }

    // The pieces every test binary shares.
    SharedStateCheck()
    {
        add(piece("the environment", &environment, &setEnvironment));
        add(piece("the working folder", [] { return QDir::currentPath(); }, [](const QString &path) {
            QDir::setCurrent(path);
        }));
        add(piece("the default locale", [] { return QLocale(); }, [](const QLocale &locale) {
            QLocale::setDefault(locale);
        }));
        add(piece("the application's names",
                  [] {
                      return QStringList { QCoreApplication::applicationName(), QCoreApplication::organizationName(),
                                           QCoreApplication::organizationDomain() };
                  },
                  [](const QStringList &names) {
                      QCoreApplication::setApplicationName(names.value(0));
                      QCoreApplication::setOrganizationName(names.value(1));
                      QCoreApplication::setOrganizationDomain(names.value(2));
                  }));
    }

    void add(Piece piece) { m_pieces.push_back(std::move(piece)); }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        m_saved.clear();
        for (const Piece &p : m_pieces)
            m_saved.push_back(p.save());
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (std::size_t i = 0; i < m_saved.size(); ++i) {
            if (m_saved[i].unchanged())
                continue;
            m_saved[i].restore();
            ADD_FAILURE() << "the test left " << m_pieces[i].name
                          << " changed; a test puts what it changes in the process back";
        }
        m_saved.clear();
    }

    // Installs the check in the run's listeners, which own it; returns it for more pieces.
    static SharedStateCheck &install()
    {
        auto *check = new SharedStateCheck;
        ::testing::UnitTest::GetInstance()->listeners().Append(check);
        return *check;
    }

private:
    static std::map<std::string, std::string> environment()
    {
        std::map<std::string, std::string> variables;
        for (char **entry = environ; entry && *entry; ++entry) {
            const std::string text(*entry);
            const auto equals = text.find('=');
            variables[text.substr(0, equals)] = equals == std::string::npos ? std::string() : text.substr(equals + 1);
        }
        return variables;
    }
    static void setEnvironment(const std::map<std::string, std::string> &variables)
    {
        for (const auto &[name, value] : environment()) {
            if (!variables.count(name))
                ::unsetenv(name.c_str());
        }
        for (const auto &[name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<Piece> m_pieces;
    std::vector<Saved> m_saved;
};

} // namespace quillpane::test
