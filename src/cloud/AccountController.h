#pragma once
// The cloud account's sequences that the Account tab starts: sign-in, the workspace fetch with
// its automatic choice, the upload of all local cards, sign-out, and the user's own choices.
// It lives as long as the program, so a sequence still ends and writes the settings when the
// tab or the window that started it is gone; what only a view shows comes back through the
// completion, which the view guards with its own lifetime.
#include "model/cloud/SyncResult.h"
#include "model/cloud/Workspace.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class APIClient;
class CardManager;
class SettingsManager;

// The device name the cloud lists for this sign-in; peers show it as it stands.
inline constexpr const char *kDeviceName = "Quillpane macOS";

// The workspace to make current after a fetch: none while one is chosen (even one the list
// lacks) or when the list is empty; else the first default one, else the first.
std::optional<Workspace> chooseWorkspace(const std::vector<Workspace> &workspaces,
                                         const std::optional<std::string> &currentWorkspaceId);

struct UploadOutcome
{
    std::string message;
    bool success = false;
    bool operator==(const UploadOutcome &) const = default;
};
// "Synced 1 card successfully", "Synced 4 cards successfully", "Synced 3, failed 1".
UploadOutcome uploadOutcome(const std::vector<SyncResult> &results);

class AccountController : public QObject
{
    Q_OBJECT
public:
    // Borrowed; each outlives the controller.
    struct Services
    {
        APIClient &api;
        SettingsManager &settings;
        CardManager &cards;
    };
    explicit AccountController(const Services &services, QObject *parent = nullptr);

    enum class SignInResult { signedIn, twoFactorRequired, failed };
    struct SignIn
    {
        SignInResult result = SignInResult::failed;
        std::string message; // failed only
        // signedIn: whether to offer the upload of the local cards now.
        bool offerUpload = false;
    };
    // Signs in with the texts as typed; a code (even an empty one) is sent only when given. On
    // success the account is stored and the workspaces fetched before `done`.
    void signIn(const std::string &email, const std::string &password, const std::optional<std::string> &code,
                std::function<void(SignIn)> done);
    // Fetches the workspaces and makes one current when none is; `done` gets the list, or none
    // when the fetch failed (printed).
    void fetchWorkspaces(std::function<void(std::optional<std::vector<Workspace>>)> done);
    void selectWorkspace(const Workspace &workspace);
    // "Keep Local Only": the upload is not offered again.
    void keepLocalOnly();
    // Uploads every local card to the current workspace.
    void uploadAllCards(std::function<void(UploadOutcome)> done);
    // Ends the session on the server and always on this machine.
    void signOut(std::function<void()> done);

private:
    Services m_services;
};

} // namespace quillpane
