#pragma once

#include "model/Uuid.h"

#include <optional>
#include <string>
#include <utility>

namespace quillpane {

class SecretStore;

// A card's fetch and action secrets, one generic password per card and kind under the
// service "com.quillpane.credentials". The account is a kind prefix ("basic-", "bearer-",
// "action-basic-", "action-bearer-") followed by the card's UUID text; a basic item holds
// "user:password". Keychain failures never reach the caller: writes print one line and
// report false, reads give nothing, deletes are silent. Lives on the main thread.
class CredentialManager
{
public:
    static constexpr const char *kBasicPrefix = "basic-";
    static constexpr const char *kBearerPrefix = "bearer-";
    static constexpr const char *kActionBasicPrefix = "action-basic-";
    static constexpr const char *kActionBearerPrefix = "action-bearer-";

    // `store` is borrowed and must outlive the manager.
    explicit CredentialManager(SecretStore &store);

    // The program's instance. The program installs one with setShared(); without that, the
    // first call builds one on the Secret Service.
    static CredentialManager &shared();
    // Installs `instance` (not owned); nullptr goes back to the default.
    static void setShared(CredentialManager *instance);

    const std::string keychainService;

    // (user name, password) of the card's "basic-" item.
    std::optional<std::pair<std::string, std::string>> loadBasicAuth(const Uuid &cardId);
    // Deletes the card's "basic-", "bearer-", "action-basic-" and "action-bearer-" items.
    void deleteAllCredentials(const Uuid &cardId);
    std::optional<std::pair<std::string, std::string>> loadActionBasicAuth(const Uuid &cardId);

    // Stores `value` under `account` (an empty value deletes the item). True when the item
    // now holds the value (or, for an empty value, after the delete).
    bool save(const std::string &value, const std::string &account);
    std::optional<std::string> load(const std::string &account);
    void remove(const std::string &account);

    // "<prefix><UUID text>".
    static std::string account(const char *prefix, const Uuid &cardId);

private:
    // Splits "user:password" at the first colon that follows at least one character;
    // leading colons are skipped and the password keeps any further colons. nullopt unless
    // both parts are non-empty.
    std::optional<std::pair<std::string, std::string>> loadPair(const char *prefix, const Uuid &cardId);

    SecretStore &m_store;
};

} // namespace quillpane
