/*
 * Defines the two sets of failure prefixes and the reporting helper built on the abstract save().
 * saveReporting runs save, passes the result to printFailure, and returns ok(). printFailure
 * prints nothing for an add or update and otherwise writes one line to standard output.
 */
#include "platform/SecretStore.h"

#include <cstdio>

namespace quillpane {

namespace keychain {
const SecretFailureMessages kCredentialManagerMessages {
    "CredentialManager: Failed to search the keyring: ",
    "CredentialManager: Failed to add a keyring item: ",
    "CredentialManager: Failed to update a keyring item: ",
};
const SecretFailureMessages kApiTokenMessages {
    "Error searching the keyring: ",
    "Error saving to the keyring: ",
    "Error updating the keyring: ",
};
} // namespace keychain

std::string SecretWriteResult::status() const
{
    // Code 5 with an empty message gives "5".
    if (message.empty())
        return std::to_string(code);
    return std::to_string(code) + " (" + message + ")";
}

bool SecretStore::saveReporting(const std::string &service, const std::string &account,
                                const std::string &value, const SecretFailureMessages &messages)
{
    const SecretWriteResult result = save(service, account, value);
    printFailure(result, messages);
    return result.ok();
}

void SecretStore::printFailure(const SecretWriteResult &result, const SecretFailureMessages &messages)
{
    const std::string *prefix = nullptr;
    switch (result.outcome) {
    case SecretWriteResult::Outcome::Added:
    case SecretWriteResult::Outcome::Updated:
        return;
    case SecretWriteResult::Outcome::SearchFailed:
        prefix = &messages.searchFailed;
        break;
    case SecretWriteResult::Outcome::AddFailed:
        prefix = &messages.addFailed;
        break;
    case SecretWriteResult::Outcome::UpdateFailed:
        prefix = &messages.updateFailed;
        break;
    }
    // For example, SearchFailed with code 5 and message "locked" under kApiTokenMessages prints
    // "Error searching the keyring: 5 (locked)". Flushed so the line appears at once.
    const std::string line = *prefix + result.status() + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace quillpane
