/*
 * Keeps each card's secrets in the SecretStore under one service, one item per kind and card. Each
 * account is a prefix followed by the card's UUID text. A basic pair is stored as
 * "username:password" and split again on load. loadCardSecrets fills a config from the store and
 * saveCardSecrets writes or removes items by auth type. migrateStoredSecrets moves secrets out of
 * records from an older card list. For a card whose secrets the store did not take, it remembers
 * the texts as stored in m_unmigratedSecrets, and storedForm writes them back into that card's
 * JSON until storeCardSecrets succeeds or purgeCardSecrets runs.
 */
#include "engine/CredentialManager.h"

#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/records/CardConfig.h"
#include "platform/SecretStore.h"

namespace quillpane {

namespace {

// A record from an older store still carries secrets in the card list itself.
bool hasStoredSecrets(const CardConfig &c)
{
    // Any field that is present counts, even an empty string.
    if (c.basicUsername || c.basicPassword || c.bearerToken)
        return true;
    return c.actionAuth &&
        (c.actionAuth->basicUsername || c.actionAuth->basicPassword || c.actionAuth->bearerToken);
}

// A text member of a stored record, as stored.
std::optional<std::string> textAt(const Json *record, const char *key)
{
    // A null record, as for a card without actionAuth, has no members.
    if (!record || !record->is_object())
        return std::nullopt;
    const auto it = record->find(key);
    if (it == record->end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

CredentialManager::CredentialManager(SecretStore &store)
    : keychainService(keychain::kCredentialsService)
    , m_store(store)
{
}

std::string CredentialManager::account(const char *prefix, const Uuid &cardId)
{
    return std::string(prefix) + cardId.toString();
}

std::optional<std::pair<std::string, std::string>> CredentialManager::loadBasicAuth(const Uuid &cardId)
{
    return loadPair(kBasicPrefix, cardId);
}

void CredentialManager::deleteAllCredentials(const Uuid &cardId)
{
    // All four items go, whatever the card's current auth types.
    for (const char *prefix : { kBasicPrefix, kBearerPrefix, kActionBasicPrefix, kActionBearerPrefix })
        remove(account(prefix, cardId));
}

std::optional<std::pair<std::string, std::string>> CredentialManager::loadActionBasicAuth(const Uuid &cardId)
{
    return loadPair(kActionBasicPrefix, cardId);
}

bool CredentialManager::save(const std::string &value, const std::string &account)
{
    // An empty value removes the item, and the removal counts as a successful save.
    if (value.empty()) {
        remove(account);
        return true;
    }
    return m_store.saveReporting(keychainService, account, value, keychain::kCredentialManagerMessages);
}

std::optional<std::string> CredentialManager::load(const std::string &account)
{
    return m_store.load(keychainService, account);
}

void CredentialManager::remove(const std::string &account)
{
    m_store.remove(keychainService, account);
}

std::optional<std::pair<std::string, std::string>> CredentialManager::loadPair(const char *prefix,
                                                                               const Uuid &cardId)
{
    const std::optional<std::string> text = load(account(prefix, cardId));
    if (!text)
        return std::nullopt;
    // Leading colons are skipped. The username runs to the next colon and the password is
    // everything after it. Traced: "alice:pa:ss" gives ("alice", "pa:ss"), "::bob:x" gives ("bob",
    // "x"), and both "bob:" and "bob" give nullopt.
    const std::size_t start = text->find_first_not_of(':');
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t colon = text->find(':', start);
    if (colon == std::string::npos || colon + 1 >= text->size())
        return std::nullopt;
    return std::make_pair(text->substr(start, colon - start), text->substr(colon + 1));
}

// ---- Card secrets ----

void CredentialManager::loadCardSecrets(CardConfig &config)
{
    // Only the kind matching each auth type is loaded. When the store has no item, the config
    // keeps whatever value it already held.
    if (config.authType == AuthType::basic) {
        if (auto pair = loadBasicAuth(config.id)) {
            config.basicUsername = pair->first;
            config.basicPassword = pair->second;
        }
    } else if (config.authType == AuthType::bearer) {
        if (auto token = load(account(kBearerPrefix, config.id)))
            config.bearerToken = *token;
    }
    if (!config.actionAuth)
        return;
    ActionAuthConfig &action = *config.actionAuth;
    if (action.authType == AuthType::bearer) {
        if (auto token = load(account(kActionBearerPrefix, config.id)))
            action.bearerToken = *token;
    } else if (action.authType == AuthType::basic) {
        if (auto pair = loadActionBasicAuth(config.id)) {
            action.basicUsername = pair->first;
            action.basicPassword = pair->second;
        }
    }
}

void CredentialManager::storeCardSecrets(const CardConfig &config)
{
    // The remembered list secrets are dropped only when every write succeeded. Until then,
    // storedForm keeps writing them into the card's record.
    if (saveCardSecrets(config))
        m_unmigratedSecrets.erase(config.id);
}

void CredentialManager::purgeCardSecrets(const Uuid &cardId)
{
    deleteAllCredentials(cardId);
    m_unmigratedSecrets.erase(cardId);
}

bool CredentialManager::saveCardSecrets(const CardConfig &config)
{
    bool ok = true;
    // Each `save(...) && ok` calls save first, so a failed write does not skip the ones after it.
    switch (config.authType) {
    case AuthType::bearer:
        // A bearer card without a token neither writes nor removes anything, so an earlier item
        // stays.
        if (config.bearerToken)
            ok = save(*config.bearerToken, account(kBearerPrefix, config.id)) && ok;
        break;
    case AuthType::basic:
        if (config.basicUsername && config.basicPassword)
            ok =
                save(*config.basicUsername + ":" + *config.basicPassword, account(kBasicPrefix, config.id)) &&
                ok;
        break;
    case AuthType::none:
    case AuthType::oauth2:
        // This also removes both action items. Those are written again below when the action auth
        // has its secrets.
        deleteAllCredentials(config.id);
        break;
    }
    const ActionAuthConfig *action = config.actionAuth ? &*config.actionAuth : nullptr;
    if (action && action->authType == AuthType::bearer) {
        if (action->bearerToken)
            ok = save(*action->bearerToken, account(kActionBearerPrefix, config.id)) && ok;
    } else if (action && action->authType == AuthType::basic) {
        if (action->basicUsername && action->basicPassword)
            ok = save(*action->basicUsername + ":" + *action->basicPassword,
                      account(kActionBasicPrefix, config.id)) &&
                ok;
    } else {
        // Without action auth of a known type, both action items are removed. Removal does not
        // affect the result.
        remove(account(kActionBasicPrefix, config.id));
        remove(account(kActionBearerPrefix, config.id));
    }
    return ok;
}

// Checks only that an item exists for each secret the config holds, not that its value matches. A
// basic pair is checked even when its parts are empty.
bool CredentialManager::keychainHoldsSecrets(const CardConfig &config)
{
    if (config.authType == AuthType::basic && config.basicUsername && config.basicPassword &&
        !loadBasicAuth(config.id))
        return false;
    if (config.authType == AuthType::bearer && config.bearerToken && !config.bearerToken->empty() &&
        !load(account(kBearerPrefix, config.id)))
        return false;
    if (const ActionAuthConfig *action = config.actionAuth ? &*config.actionAuth : nullptr) {
        if (action->authType == AuthType::bearer && action->bearerToken && !action->bearerToken->empty() &&
            !load(account(kActionBearerPrefix, config.id)))
            return false;
        if (action->authType == AuthType::basic && action->basicUsername && action->basicPassword &&
            !loadActionBasicAuth(config.id))
            return false;
    }
    return true;
}

bool CredentialManager::migrateStoredSecrets(std::vector<CardConfig> &configs, const Json &stored,
                                             Json &rewritten)
{
    bool rewrite = false;
    rewritten = Json::array();
    for (std::size_t i = 0; i < configs.size(); ++i) {
        CardConfig &c = configs[i];
        // Decided before loadCardSecrets, because loading replaces the list's values with any the
        // store already has.
        const bool legacy = hasStoredSecrets(c);
        loadCardSecrets(c);
        if (!legacy) {
            rewritten.push_back(toJson(c));
            continue;
        }
        // Only the card's own basic and bearer items are checked here. If either exists, the store
        // is trusted as it is and only checked. Otherwise the list's secrets are written to it.
        const bool keychainHadItem =
            loadBasicAuth(c.id).has_value() || load(account(kBearerPrefix, c.id)).has_value();
        // The stored secrets leave the list only once the keychain holds them.
        const bool secured = keychainHadItem ? keychainHoldsSecrets(c) : saveCardSecrets(c);
        if (secured) {
            rewritten.push_back(toJson(c));
            rewrite = true;
        } else {
            // stored must hold the records configs were decoded from, in the same order, since
            // index i addresses both.
            rewritten.push_back(stored[i]);
            const Json &record = stored[i];
            const Json *action = record.contains("actionAuth") ? &record["actionAuth"] : nullptr;
            // Texts are kept as stored; a member that is missing or not a string becomes nullopt.
            const StoredSecrets kept { textAt(&record, "basicUsername"),       textAt(&record, "basicPassword"),
                                       textAt(&record, "bearerToken"),         textAt(action, "basicUsername"),
                                       textAt(action, "basicPassword"),        textAt(action, "bearerToken") };
            m_unmigratedSecrets[c.id] = std::move(kept);
            printLine("CardManager: Kept the secrets of card " + c.id.toString() +
                      " in the stored card list: the keyring did not take them");
        }
    }
    // True when at least one card's secrets were secured, so the caller has a new list to store.
    return rewrite;
}

Json CredentialManager::storedForm(const CardConfig &config) const
{
    Json stored = toJson(config);
    const auto legacy = m_unmigratedSecrets.find(config.id);
    if (legacy == m_unmigratedSecrets.end())
        return stored;
    // Secrets the keychain has not taken yet stay where the older store kept them, as they
    // were read: whatever the card holds now may have been entered since.
    const StoredSecrets &kept = legacy->second;
    // Only fields that were present in the old record are put back. Each replaces the config's
    // current value of that name.
    json::putIfPresent(stored, "basicUsername", kept.basicUsername);
    json::putIfPresent(stored, "basicPassword", kept.basicPassword);
    json::putIfPresent(stored, "bearerToken", kept.bearerToken);
    // Kept action secrets are written only while the card's JSON still has an actionAuth object.
    // If the card no longer has action auth, they are left out.
    if (stored.contains("actionAuth") && stored["actionAuth"].is_object()) {
        Json &action = stored["actionAuth"];
        json::putIfPresent(action, "basicUsername", kept.actionBasicUsername);
        json::putIfPresent(action, "basicPassword", kept.actionBasicPassword);
        json::putIfPresent(action, "bearerToken", kept.actionBearerToken);
    }
    return stored;
}

} // namespace quillpane
