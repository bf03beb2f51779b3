#pragma once

#include "model/JsonFwd.h"
#include "model/Uuid.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillpane {

class SecretStore;
struct CardConfig;

// A card's fetch and action secrets, one generic password per card and kind under the
// service "com.quillpane.credentials". The account is a kind prefix ("basic-", "bearer-",
// "action-basic-", "action-bearer-") followed by the card's UUID text; a basic item holds
// "user:password". Keychain failures never reach the caller: writes print one line and
// report false, reads give nothing, deletes are silent. Lives on the main thread.
//
// It also moves the secrets an older store kept in the card list itself into the keychain,
// and remembers the cards whose secrets the keychain did not take: their stored form keeps
// those secrets, exactly as the list held them, until it does. A secret entered since is
// never written to the list; while the keychain refuses it, it lives only in memory.
class CredentialManager
{
public:
    static constexpr const char *kBasicPrefix = "basic-";
    static constexpr const char *kBearerPrefix = "bearer-";
    static constexpr const char *kActionBasicPrefix = "action-basic-";
    static constexpr const char *kActionBearerPrefix = "action-bearer-";

    // `store` is borrowed and must outlive the manager.
    explicit CredentialManager(SecretStore &store);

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

    // ---- Card secrets ----

    // Fills the card's secrets, for the auth kinds it uses, from the keychain.
    void loadCardSecrets(CardConfig &config);
    // Stores the card's secrets for the auth kinds it uses and deletes the items of the kinds it
    // does not. When every write succeeded the card's stored form no longer keeps secrets.
    void storeCardSecrets(const CardConfig &config);
    // Deletes every item of a card that is gone.
    void purgeCardSecrets(const Uuid &cardId);

    // `configs` were decoded from `stored`, the card list as it was stored; they get their
    // secrets from the keychain. Secrets a record still carries move into the keychain, and
    // leave the list only once the keychain holds them. `rewritten` gets the list to store back;
    // true when it differs from the stored one and is to be written.
    bool migrateStoredSecrets(std::vector<CardConfig> &configs, const Json &stored, Json &rewritten);
    // The card's record in the stored list: without its secrets, unless the keychain has not
    // taken them yet.
    Json storedForm(const CardConfig &config) const;

private:
    // Splits "user:password" at the first colon that follows at least one character;
    // leading colons are skipped and the password keeps any further colons. nullopt unless
    // both parts are non-empty.
    std::optional<std::pair<std::string, std::string>> loadPair(const char *prefix, const Uuid &cardId);

    // True when every write succeeded.
    bool saveCardSecrets(const CardConfig &config);
    // Whether the keychain already holds the secrets saveCardSecrets would store.
    bool keychainHoldsSecrets(const CardConfig &config);

    SecretStore &m_store;
    // The secret fields of a stored record (and of its action authentication), as read.
    struct StoredSecrets
    {
        std::optional<std::string> basicUsername, basicPassword, bearerToken;
        std::optional<std::string> actionBasicUsername, actionBasicPassword, actionBearerToken;
    };
    // Cards read from an older store whose secrets could not all be moved into the keychain,
    // with the secrets their stored record held.
    std::map<Uuid, StoredSecrets> m_unmigratedSecrets;
};

} // namespace quillpane
