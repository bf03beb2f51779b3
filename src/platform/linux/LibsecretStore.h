#pragma once

#include "platform/SecretStore.h"

namespace quillpane {

// Generic passwords in the Secret Service (GNOME Keyring, KWallet) through libsecret's
// synchronous API: items carry the attributes "service" and "account" and live in the
// default collection. Reads never prompt: an item in a locked collection reads as nothing.
// There is no fallback store; when no secret service answers, reads are empty and writes fail.
class LibsecretStore : public SecretStore
{
public:
    SecretWriteResult save(const std::string &service, const std::string &account,
                           const std::string &value) override;
    std::optional<std::string> load(const std::string &service, const std::string &account) override;
    bool remove(const std::string &service, const std::string &account) override;
    // Connects as save() does: libsecret keeps the connection once made, so later calls are cheap.
    bool isAvailable() override;
};

} // namespace quillpane
