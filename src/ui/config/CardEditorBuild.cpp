/*
 * Turns the sheet's editor state into a card, or into the message of the first check that fails.
 * buildCard first checks the name and fills the fields every kind shares through commonFields. It
 * then takes exactly one branch: push, file watch, script, or remote API. In the remote API
 * branch, remoteAPICard adds the URL, auth, headers and extractions only after the URL checks have
 * passed. Each check returns at once, so a state with several problems reports only the earliest
 * one. The state is only read, and the edited card supplies only the settings the sheet does not
 * show.
 */
#include "ui/config/CardEditorBuild.h"

#include "ui/config/CardEditorState.h"
#include "ui/config/FormHelpers.h"

#include <algorithm>

namespace quillpane {

namespace {

// Maps an empty text to absent, so an optional field cleared in the sheet is stored as missing
// rather than as "". A text made only of spaces stays present.
std::optional<std::string> textOrAbsent(const std::string &text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// True when some other card already uses this push identifier. The card with cardId is skipped, so
// saving a push card with its own unchanged identifier is no clash. Pull cards have no push
// identifier and never match.
bool identifierTaken(const std::vector<CardConfig> &cards, const std::string &identifier, const Uuid &cardId)
{
    return std::any_of(cards.begin(), cards.end(), [&](const CardConfig &c) {
        const std::string *other = c.source.pushIdentifier();
        return other && *other == identifier && c.id != cardId;
    });
}

// Absent for AuthType::none. Otherwise only the fields of the chosen kind are copied, so
// credentials typed under another kind and then switched away from are not saved. For a kind other
// than basic or bearer, only authType is set.
std::optional<ActionAuthConfig> actionAuth(const CardEditorState &state)
{
    if (state.actionAuthType == AuthType::none)
        return std::nullopt;
    ActionAuthConfig auth;
    auth.authType = state.actionAuthType;
    // An empty user name or token is saved as it stands, not made absent.
    if (state.actionAuthType == AuthType::basic) {
        auth.basicUsername = state.actionBasicUsername;
        auth.basicPassword = state.actionBasicPassword;
    }
    if (state.actionAuthType == AuthType::bearer)
        auth.bearerToken = state.actionBearerToken;
    return auth;
}

// The fields every kind shares; the source-specific ones are filled by the caller.
CardConfig commonFields(const CardEditorState &state, const Uuid &cardId, const std::optional<CardConfig> &edited)
{
    CardConfig card;
    card.id = cardId;
    card.name = state.name;
    // Every kind keeps this 60 seconds except remote API, whose branch replaces it with the
    // sheet's choice.
    card.refreshInterval = 60;
    card.defaultMenuBar = state.defaultMenuBar;
    card.defaultMenuBarBackground = textOrAbsent(state.defaultMenuBarBackground);
    card.defaultMenuBarTextColor = textOrAbsent(state.defaultMenuBarTextColor);
    card.displayRules = state.displayRules;
    card.showInNotch = state.showInNotch;
    card.actionAuth = actionAuth(state);
    // A new card starts synced, visible and not suppressed; for an edit, the block below
    // overwrites these flags.
    card.cloudSyncEnabled = true;
    card.hidden = false;
    card.menuBarSuppressed = false;
    // Choices made elsewhere (hiding, per-item status-bar picks, cloud sync) survive an edit.
    if (edited) {
        card.hidden = edited->hidden;
        card.menuBarSuppressed = edited->menuBarSuppressed;
        card.menuBarItemOverrides = edited->menuBarItemOverrides;
        card.cloudSyncEnabled = edited->cloudSyncEnabled;
    }
    return card;
}

// Takes the shared card by value and adds the HTTP fields. buildCard calls it only after the URL
// checks, and for OAuth2 the token checks, have passed.
CardConfig remoteAPICard(const CardEditorState &state, CardConfig card)
{
    card.url = state.url;
    card.refreshInterval = seconds(state.refreshInterval);
    card.source = CardSource::pull(PullMode::http);
    card.authType = state.authType;
    if (state.authType == AuthType::basic) {
        card.basicUsername = state.basicUsername;
        card.basicPassword = state.basicPassword;
    }
    if (state.authType == AuthType::bearer)
        card.bearerToken = state.bearerToken;
    // Empty scopes or audience become absent, while the token URL and client id are stored as
    // typed.
    if (state.authType == AuthType::oauth2)
        card.oauth2Config = OAuth2Config { state.oauth2TokenURL, state.oauth2ClientId,
                                           textOrAbsent(state.oauth2Scopes), textOrAbsent(state.oauth2Audience) };
    // Header rows with an empty key and extraction rows with an empty path are dropped, so blank
    // rows left in the sheet are not saved.
    std::copy_if(state.headers.begin(), state.headers.end(), std::back_inserter(card.headers),
                 [](const HTTPHeader &h) { return !h.key.empty(); });
    std::copy_if(state.jsonPathExtractions.begin(), state.jsonPathExtractions.end(),
                 std::back_inserter(card.jsonPathExtractions),
                 [](const JSONPathExtraction &e) { return !e.path.empty(); });
    // The column count is stored only when at least two extractions survive the filter. For
    // example, three rows, one with an empty path, leave two and keep the choice; a single row
    // leaves it unset.
    if (card.jsonPathExtractions.size() >= 2)
        card.jsonPathColumns = state.jsonPathColumns;
    return card;
}

} // namespace

CardBuildResult buildCard(const CardEditorState &state, const std::vector<CardConfig> &cards, const Uuid &cardId,
                          bool enforceHTTPS, const std::optional<CardConfig> &editedCard)
{
    const auto fail = [](const char *message) { return CardBuildResult { std::string(message) }; };
    // The name is checked before anything else, so an empty name hides every other problem.
    if (state.name.empty())
        return fail("Please enter a name");
    CardConfig card = commonFields(state, cardId, editedCard);

    // A push card needs only a non-empty identifier that no other card uses. Its URL and
    // pull-source fields are neither checked nor stored.
    if (state.selectedCategory == CardCategory::push) {
        if (state.pushIdentifier.empty())
            return fail("Please enter a push identifier");
        if (identifierTaken(cards, state.pushIdentifier, cardId))
            return fail("A card with this identifier already exists");
        card.source = CardSource::push(state.pushIdentifier);
        // Cloud sync links the card by using the push identifier itself as its remote card id.
        if (state.syncToCloud)
            card.remoteCardId = state.pushIdentifier;
        return { std::move(card) };
    }

    if (state.pullSource == PullSourceType::fileWatch) {
        // Both a path and bookmark data are required, so a typed path without a picked file fails.
        if (state.fileWatchPath.empty() || !state.fileWatchBookmarkData)
            return fail("Please select a file to watch");
        if (state.fileWatchParsingMode == FileWatchParsingMode::jsonPath && state.fileWatchJsonPath.empty())
            return fail("Please enter a JSONPath expression");
        card.source = CardSource::pull(PullMode::file);
        card.fileWatchPath = state.fileWatchPath;
        card.fileWatchBookmarkData = state.fileWatchBookmarkData;
        card.fileWatchParsingMode = state.fileWatchParsingMode;
        // Only the setting of the chosen parsing mode is kept: the JSONPath in jsonPath mode, the
        // line limit in raw mode.
        if (state.fileWatchParsingMode == FileWatchParsingMode::jsonPath)
            card.fileWatchJsonPath = state.fileWatchJsonPath;
        if (state.fileWatchParsingMode == FileWatchParsingMode::raw)
            card.fileWatchLineLimit = state.fileWatchLineLimit;
        return { std::move(card) };
    }

    if (state.pullSource == PullSourceType::script) {
        if (state.scriptPath.empty())
            return fail("Please select a script to run");
        card.source = CardSource::pull(PullMode::script);
        card.scriptPath = state.scriptPath;
        card.scriptRefreshInterval = seconds(state.scriptRefreshInterval);
        return { std::move(card) };
    }

    // Every other source ends up here as remote API. The URL must parse, then pass
    // isAllowedEndpointURL, whose failure message asks for HTTPS unless the URL targets localhost.
    if (!parseEditorURL(state.url))
        return fail("Please enter a valid URL");
    if (!isAllowedEndpointURL(state.url, enforceHTTPS))
        return fail("API endpoint must use HTTPS unless it targets localhost");
    // For OAuth2 the token URL gets the same two checks, and then the client id and the client
    // secret must both be non-empty.
    if (state.authType == AuthType::oauth2) {
        if (!parseEditorURL(state.oauth2TokenURL))
            return fail("Please enter a valid Token URL");
        if (!isAllowedEndpointURL(state.oauth2TokenURL, enforceHTTPS))
            return fail("Token URL must use HTTPS unless it targets localhost");
        if (state.oauth2ClientId.empty())
            return fail("Please enter a Client ID");
        if (state.oauth2ClientSecret.empty())
            return fail("Please enter a Client Secret");
    }
    return { remoteAPICard(state, std::move(card)) };
}

} // namespace quillpane
