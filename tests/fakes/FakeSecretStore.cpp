/*
 * Keeps generic passwords in the public items map. Saves fail first through refuseWrites and then
 * through one queued failure, and a failed save leaves items and counters untouched. Reads honour
 * locked.
 */
#include "fakes/FakeSecretStore.h"

namespace quillpane {

SecretWriteResult FakeSecretStore::save(const std::string &service, const std::string &account,
                                        const std::string &value)
{
    const auto key = std::make_pair(service, account);
    const bool exists = items.count(key) > 0;
    // refuseWrites is checked before the queued failure, so a queued failure survives refused
    // saves and applies to the first save after refuseWrites is cleared.
    if (refuseWrites) {
        SecretWriteResult failure;
        failure.outcome = exists ? SecretWriteResult::Outcome::UpdateFailed : SecretWriteResult::Outcome::AddFailed;
        failure.code = 2;
        failure.message = "refused";
        return failure;
    }
    if (m_nextFailure) {
        SecretWriteResult failure = *m_nextFailure;
        m_nextFailure.reset();
        return failure;
    }
    SecretWriteResult result;
    result.outcome = exists ? SecretWriteResult::Outcome::Updated : SecretWriteResult::Outcome::Added;
    ++(exists ? updates : adds);
    items[key] = value;
    return result;
}

std::optional<std::string> FakeSecretStore::load(const std::string &service, const std::string &account)
{
    // When locked, a stored item still reads as absent.
    if (locked)
        return std::nullopt;
    const auto it = items.find({ service, account });
    if (it == items.end())
        return std::nullopt;
    return it->second;
}

bool FakeSecretStore::remove(const std::string &service, const std::string &account)
{
    // Counts the call and reports success even when nothing was stored.
    ++removes;
    items.erase({ service, account });
    return true;
}

void FakeSecretStore::failNextWrite(SecretWriteResult::Outcome outcome, int code, std::string message)
{
    SecretWriteResult failure;
    failure.outcome = outcome;
    failure.code = code;
    failure.message = std::move(message);
    m_nextFailure = failure;
}

} // namespace quillpane
