/*
 * Keeps each enabled name grabbed through the backend under its current combination. setEnabled,
 * setCombination and resetToDefault all go through grab. grab first releases whatever that name
 * held, then grabs the stored or default combination. m_grabbed records only grabs the backend
 * accepted, so ungrab and the destructor release exactly those. A backend release calls
 * keyReleased, which runs the name's handler only while the name is still enabled.
 */
#include "platform/KeyboardShortcuts.h"

#include "platform/HotKeyBackend.h"
#include "platform/UserDefaults.h"

namespace quillpane {

const std::map<std::string, std::string> &KeyboardShortcuts::defaultCombinations()
{
    static const std::map<std::string, std::string> table {
        { shortcuts::kToggleMainWindow, "Ctrl+Alt+Meta+M" },
        { shortcuts::kToggleFloatingPanels, "Ctrl+Alt+Meta+F" },
    };
    return table;
}

std::string KeyboardShortcuts::defaultsKey(const std::string &name)
{
    return "KeyboardShortcuts_" + name;
}

KeyboardShortcuts::KeyboardShortcuts(UserDefaults &defaults, HotKeyBackend *backend)
    : m_defaults(defaults)
    , m_backend(backend)
{
    // A backend that only later learns it works re-grabs every name enabled so far. The destructor
    // clears this callback because it captures this.
    if (m_backend)
        m_backend->setOnAvailable([this] {
            for (const std::string &name : m_enabled)
                grab(name);
        });
}

KeyboardShortcuts::~KeyboardShortcuts()
{
    // ungrab erases the entry, so each pass takes begin() again until the map is empty.
    while (!m_grabbed.empty())
        ungrab(m_grabbed.begin()->first);
    if (m_backend)
        m_backend->setOnAvailable({});
}

void KeyboardShortcuts::setEnabled(const std::string &name, bool enabled)
{
    if (enabled) {
        m_enabled.insert(name);
        grab(name);
    } else {
        m_enabled.erase(name);
        ungrab(name);
    }
}

bool KeyboardShortcuts::isEnabled(const std::string &name) const
{
    return m_enabled.count(name) != 0;
}

bool KeyboardShortcuts::isAvailable() const
{
    return m_backend && m_backend->isAvailable();
}

std::string KeyboardShortcuts::combination(const std::string &name) const
{
    // A stored value of another kind (a hand-edited file) reads as the default.
    if (auto stored = m_defaults.stringValue(defaultsKey(name)); stored && !stored->empty())
        return *stored;
    const auto &table = defaultCombinations();
    const auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

void KeyboardShortcuts::setCombination(const std::string &name, const std::string &combination)
{
    // An empty combination counts as a reset: the stored key is removed and combination() falls
    // back to the default.
    if (combination.empty()) {
        resetToDefault(name);
        return;
    }
    m_defaults.setString(defaultsKey(name), combination);
    if (isEnabled(name))
        grab(name);
}

void KeyboardShortcuts::resetToDefault(const std::string &name)
{
    m_defaults.remove(defaultsKey(name));
    if (isEnabled(name))
        grab(name);
}

void KeyboardShortcuts::setKeyUpHandler(const std::string &name, std::function<void()> handler)
{
    m_handlers[name] = std::move(handler);
}

void KeyboardShortcuts::keyReleased(const std::string &name)
{
    if (!isEnabled(name))
        return;
    const auto it = m_handlers.find(name);
    if (it != m_handlers.end() && it->second)
        it->second();
}

void KeyboardShortcuts::grab(const std::string &name)
{
    // Releasing first keeps at most one grab per name, so a changed combination lets go of the old
    // one. If the new grab fails, the name stays ungrabbed.
    ungrab(name);
    if (!isAvailable())
        return;
    const std::string combo = combination(name);
    if (combo.empty())
        return;
    if (m_backend->grabNamed(name, combo, [this, name] { keyReleased(name); }))
        m_grabbed[name] = combo;
}

void KeyboardShortcuts::ungrab(const std::string &name)
{
    const auto it = m_grabbed.find(name);
    if (it == m_grabbed.end())
        return;
    if (m_backend)
        m_backend->ungrabNamed(it->first, it->second);
    m_grabbed.erase(it);
}

} // namespace quillpane
