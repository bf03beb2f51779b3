#include "engine/CredentialManager.h"

#include "platform/SecretStore.h"
#include "platform/linux/SharedPlatform.h"

#include <memory>

namespace quillpane {

namespace {
CredentialManager *g_shared = nullptr;
} // namespace

CredentialManager::CredentialManager(SecretStore &store)
    : keychainService(keychain::kCredentialsService)
    , m_store(store)
{
}

CredentialManager &CredentialManager::shared()
{
    if (g_shared)
        return *g_shared;
    static CredentialManager instance(sharedPlatform::secretStore());
    return instance;
}

void CredentialManager::setShared(CredentialManager *instance)
{
    g_shared = instance;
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
    for (const char *prefix : { kBasicPrefix, kBearerPrefix, kActionBasicPrefix, kActionBearerPrefix })
        remove(account(prefix, cardId));
}

std::optional<std::pair<std::string, std::string>> CredentialManager::loadActionBasicAuth(const Uuid &cardId)
{
    return loadPair(kActionBasicPrefix, cardId);
}

bool CredentialManager::save(const std::string &value, const std::string &account)
{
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
    const std::size_t start = text->find_first_not_of(':');
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t colon = text->find(':', start);
    if (colon == std::string::npos || colon + 1 >= text->size())
        return std::nullopt;
    return std::make_pair(text->substr(start, colon - start), text->substr(colon + 1));
}

} // namespace quillpane
