#pragma once

// The one instance of a long-lived service that the program's wiring (AppServices) installed,
// for the callers that name it by type instead of being handed it. Asking before anything is
// installed is a wiring fault: it throws rather than quietly building a second, unwired copy.

#include <stdexcept>
#include <string>

namespace quillpane {

template<typename T> class Installed
{
public:
    static T &get(const char *typeName)
    {
        if (!s_instance)
            throw std::logic_error(std::string(typeName) + "::shared(): no instance is installed");
        return *s_instance;
    }

    static T *find() { return s_instance; }

    // nullptr uninstalls.
    static void install(T *instance) { s_instance = instance; }

    // Installs for its own lifetime, then puts back what was there before.
    class Scope
    {
    public:
        explicit Scope(T &instance)
            : m_previous(s_instance)
        {
            s_instance = &instance;
        }
        ~Scope() { s_instance = m_previous; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        T *m_previous;
    };

private:
    static inline T *s_instance = nullptr;
};

} // namespace quillpane
