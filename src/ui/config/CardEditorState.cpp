/*
 * Converts a stored card into the sheet's editable state, and gives the sheet's two choices their
 * texts. Each table pairs every enum value with its tile title. rawValue, the FromRawValue parsers
 * and the all-cases lists read only these tables, so a new enum value needs a row here and a
 * larger table size. loadCardEditorState starts from new-card values and copies the card over
 * them, with loadSource settling category and source. applyAppearDefaults and
 * loadsClientSecretOnAppear are what the sheet consults each time it is shown.
 */
#include "ui/config/CardEditorState.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {

constexpr enumtext::Table<CardCategory, 2> kCategories { {
    { CardCategory::pull, "Pull" },
    { CardCategory::push, "Push" },
} };

constexpr enumtext::Table<PullSourceType, 3> kSources { {
    { PullSourceType::remoteAPI, "Remote API" },
    { PullSourceType::fileWatch, "File Watch" },
    { PullSourceType::script, "Script" },
} };

// Fills the category, source and source fields; the first rule that fits decides, and every
// field it does not name keeps its new-card value.
void loadSource(CardEditorState &state, const CardConfig &config)
{
    // A push source wins whatever else the card holds. Only this branch changes the category away
    // from its pull default.
    if (const std::string *identifier = config.source.pushIdentifier()) {
        state.selectedCategory = CardCategory::push;
        state.pushIdentifier = *identifier;
        // An existing card's identifier never follows later renames.
        state.pushIdentifierManuallyEdited = true;
        return;
    }
    // A file card that lacks its path or parsing mode falls through. If the script rule does not
    // fit either, pullSource stays remoteAPI, which is how an incomplete card opens as Remote API.
    if (config.source.isPull(PullMode::file) && config.fileWatchPath && config.fileWatchParsingMode) {
        state.pullSource = PullSourceType::fileWatch;
        state.fileWatchPath = *config.fileWatchPath;
        state.fileWatchBookmarkData = config.fileWatchBookmarkData;
        state.fileWatchParsingMode = *config.fileWatchParsingMode;
        // An absent JSONPath shows as an empty field; the bookmark data and line limit are copied
        // as optionals.
        state.fileWatchJsonPath = config.fileWatchJsonPath.value_or(std::string());
        state.fileWatchLineLimit = config.fileWatchLineLimit;
        return;
    }
    if (config.source.isPull(PullMode::script) && config.scriptPath) {
        state.pullSource = PullSourceType::script;
        state.scriptPath = *config.scriptPath;
        // Without a stored script interval, the state keeps its five-minute default. A stored
        // interval snaps to the nearest preset.
        if (config.scriptRefreshInterval)
            state.scriptRefreshInterval = closestRefreshInterval(*config.scriptRefreshInterval);
    }
}

} // namespace

std::string_view rawValue(CardCategory value)
{
    return enumtext::toText(kCategories, value);
}

std::optional<CardCategory> cardCategoryFromRawValue(std::string_view text)
{
    return enumtext::fromText(kCategories, text);
}

const std::vector<CardCategory> &allCardCategories()
{
    // Built once, on first use, from the table in the table's order; the returned reference stays
    // valid for the rest of the program.
    static const std::vector<CardCategory> cases = enumtext::allCases(kCategories);
    return cases;
}

std::string_view rawValue(PullSourceType value)
{
    return enumtext::toText(kSources, value);
}

std::optional<PullSourceType> pullSourceTypeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kSources, text);
}

const std::vector<PullSourceType> &allPullSourceTypes()
{
    static const std::vector<PullSourceType> cases = enumtext::allCases(kSources);
    return cases;
}

CardEditorState loadCardEditorState(const std::optional<CardConfig> &config)
{
    CardEditorState state;
    // Even a new card starts at the preset nearest 60 seconds; applyAppearDefaults later replaces
    // this with the settings' default.
    state.refreshInterval = closestRefreshInterval(60);
    if (!config)
        return state;
    const CardConfig &c = *config;
    state.name = c.name;
    state.url = c.url;
    // Stored seconds snap to the nearest preset, so an interval between two presets is shown as
    // the closer one.
    state.refreshInterval = closestRefreshInterval(c.refreshInterval);
    loadSource(state, c);
    state.defaultMenuBar = c.defaultMenuBar;
    state.showInNotch = c.showInNotch;
    state.defaultMenuBarBackground = c.defaultMenuBarBackground.value_or(std::string());
    state.defaultMenuBarTextColor = c.defaultMenuBarTextColor.value_or(std::string());
    state.authType = c.authType;
    state.basicUsername = c.basicUsername.value_or(std::string());
    state.basicPassword = c.basicPassword.value_or(std::string());
    state.bearerToken = c.bearerToken.value_or(std::string());
    // Without action auth, the action fields keep none and empty texts.
    if (c.actionAuth) {
        state.actionAuthType = c.actionAuth->authType;
        state.actionBasicUsername = c.actionAuth->basicUsername.value_or(std::string());
        state.actionBasicPassword = c.actionAuth->basicPassword.value_or(std::string());
        state.actionBearerToken = c.actionAuth->bearerToken.value_or(std::string());
    }
    if (c.oauth2Config) {
        state.oauth2TokenURL = c.oauth2Config->tokenURL;
        state.oauth2ClientId = c.oauth2Config->clientId;
        state.oauth2Scopes = c.oauth2Config->scopes.value_or(std::string());
        state.oauth2Audience = c.oauth2Config->audience.value_or(std::string());
    }
    state.headers = c.headers;
    state.jsonPathExtractions = c.jsonPathExtractions;
    // An absent column count shows as 1.
    state.jsonPathColumns = c.jsonPathColumns.value_or(1);
    state.displayRules = c.displayRules;
    // The cloud-sync switch is on whenever the card has any remote card id, whatever its value.
    state.syncToCloud = c.remoteCardId.has_value();
    return state;
}

void applyAppearDefaults(CardEditorState &state, bool isEditing, double defaultRefreshInterval)
{
    // Only a new card changes. An edited card keeps its own interval every time the sheet is
    // shown.
    if (!isEditing)
        state.refreshInterval = closestRefreshInterval(defaultRefreshInterval);
}

bool loadsClientSecretOnAppear(const std::optional<CardConfig> &config)
{
    // False for a new card (nullopt) and for any card whose auth is not OAuth2.
    return config && config->authType == AuthType::oauth2;
}

} // namespace quillpane
