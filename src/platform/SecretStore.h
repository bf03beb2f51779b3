#pragma once

#include <optional>
#include <string>

namespace quillpane {

// The keychain services the program keeps generic passwords under.
namespace keychain {
inline constexpr const char *kCredentialsService = "com.quillpane.credentials";
inline constexpr const char *kApiTokenService = "com.quillpane.apitoken";
inline constexpr const char *kOAuth2Service = "com.quillpane.oauth2";
inline constexpr const char *kRemotePushService = "com.quillpane.remotepush";
} // namespace keychain

// Outcome of a write: which step ran, and on failure the store's error code and message.
struct SecretWriteResult
{
    enum class Outcome { Added, Updated, SearchFailed, AddFailed, UpdateFailed };
    Outcome outcome = Outcome::Added;
    int code = 0;
    std::string message;

    bool ok() const { return outcome == Outcome::Added || outcome == Outcome::Updated; }
    // "<code> (<message>)", the status text that follows a failure prefix.
    std::string status() const;
};

// The lines a caller prints for the three failing write steps; each is followed by the status.
struct SecretFailureMessages
{
    std::string searchFailed;
    std::string addFailed;
    std::string updateFailed;
};

namespace keychain {
// Card secrets.
extern const SecretFailureMessages kCredentialManagerMessages;
// The account token.
extern const SecretFailureMessages kApiTokenMessages;
} // namespace keychain

// Generic passwords, keyed by service + account; the value is UTF-8 text. Nothing here
// throws: a write reports its outcome, a read that fails for any reason (no item, a locked
// collection, no secret service) is nullopt, a delete reports whether it ran cleanly.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Searches for the item, updates it when present, adds it when missing.
    virtual SecretWriteResult save(const std::string &service, const std::string &account,
                                   const std::string &value) = 0;
    virtual std::optional<std::string> load(const std::string &service, const std::string &account) = 0;
    // A missing item is no failure.
    virtual bool remove(const std::string &service, const std::string &account) = 0;
    // Whether a secret service answers now. Without one nothing saved outlives the program:
    // the secrets the user types are kept in memory only.
    virtual bool isAvailable() = 0;

    // save(), printing the matching line of `messages` to standard output on failure.
    bool saveReporting(const std::string &service, const std::string &account, const std::string &value,
                       const SecretFailureMessages &messages);
    static void printFailure(const SecretWriteResult &result, const SecretFailureMessages &messages);
};

} // namespace quillpane
