#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace quillpane {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/quillpane.desktop,
// that starts `executable`.
class XdgAutostartLoginItem : public LoginItem
{
public:
    explicit XdgAutostartLoginItem(QString executable);

    bool registerItem(std::string *error = nullptr) override;
    bool unregisterItem(std::string *error = nullptr) override;
    Status status() const override;

    // The Exec= value for a program path: quoted and escaped by the desktop-entry rules.
    // Empty when the path cannot be written there (control characters).
    static QString execValue(const QString &executable);

private:
    QString m_executable;
};

} // namespace quillpane
