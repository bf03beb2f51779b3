#pragma once

#include <string>

namespace quillpane {

// The outcome of a hook installer's last check or change.
struct HookInstallStatus
{
    enum class Case { unknown, installed, notInstalled, error };

    Case kind = Case::unknown;
    std::string errorText; // empty unless kind is error

    static HookInstallStatus installed() { return { Case::installed, {} }; }
    static HookInstallStatus notInstalled() { return { Case::notInstalled, {} }; }
    static HookInstallStatus error(std::string text) { return { Case::error, std::move(text) }; }

    bool isInstalled() const { return kind == Case::installed; }
    bool operator==(const HookInstallStatus &) const = default;
};

} // namespace quillpane
