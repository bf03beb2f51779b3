/*
 * Each fake records the calls it receives in a public vector or counter for the test to read.
 * FakeGlobalShortcuts and FakeLoginItem also keep state that their getters answer from, and the
 * test sets the fields they read.
 */
#pragma once

// Recording stand-ins for the platform layers that have no in-memory state of their own.

#include "platform/DockPolicy.h"
#include "platform/GlobalShortcuts.h"
#include "platform/LoginItem.h"
#include "platform/NotchPanelControl.h"
#include "platform/WidgetReloader.h"

#include <map>
#include <string>
#include <vector>

namespace quillpane {

class FakeDockPolicy : public DockPolicy
{
public:
    void setActivationPolicy(ActivationPolicy policy) override { calls.push_back(policy); }
    std::vector<ActivationPolicy> calls;
};

class FakeNotchPanel : public NotchPanelControl
{
public:
    void setEnabled(bool enabled) override { calls.push_back(enabled); }
    std::vector<bool> calls;
};

class FakeGlobalShortcuts : public GlobalShortcuts
{
public:
    void setEnabled(const std::string &name, bool enabled) override
    {
        enabledByName[name] = enabled;
        calls.emplace_back(name, enabled);
    }
    // A name that was never set, or was set to false, reads as disabled.
    bool isEnabled(const std::string &name) const override
    {
        const auto it = enabledByName.find(name);
        return it != enabledByName.end() && it->second;
    }
    // available defaults to false, so a test sees no shortcut support until it sets this field.
    bool isAvailable() const override { return available; }
    std::string combination(const std::string &name) const override
    {
        // An unknown name yields an empty combination.
        const auto it = combinations.find(name);
        return it == combinations.end() ? std::string() : it->second;
    }
    // combinations keeps only the latest value per name, while recorded keeps every call in order.
    void setCombination(const std::string &name, const std::string &combination) override
    {
        combinations[name] = combination;
        recorded.emplace_back(name, combination);
    }
    std::map<std::string, bool> enabledByName;
    std::vector<std::pair<std::string, bool>> calls;
    bool available = false;
    std::map<std::string, std::string> combinations;
    std::vector<std::pair<std::string, std::string>> recorded;
};

class FakeWidgetReloader : public WidgetReloader
{
public:
    void reloadAllTimelines() override { ++reloads; }
    int reloads = 0;
};

// A login item that remembers its state; `failWith` makes register/unregister fail.
class FakeLoginItem : public LoginItem
{
public:
    bool registerItem(std::string *error = nullptr) override { return apply(true, error); }
    bool unregisterItem(std::string *error = nullptr) override { return apply(false, error); }
    Status status() const override { return registered ? Status::Enabled : Status::NotRegistered; }

    bool registered = false;
    std::string failWith;
    std::vector<bool> calls;

private:
    // Every call is recorded, even a failing one. On failure registered keeps its old value, and
    // the message goes to error only when a pointer was given.
    bool apply(bool on, std::string *error)
    {
        calls.push_back(on);
        if (!failWith.empty()) {
            if (error)
                *error = failWith;
            return false;
        }
        registered = on;
        return true;
    }
};

} // namespace quillpane
