#pragma once

// The add/edit sheet's editable copy of every card setting. It is loaded once from the card
// being edited (or from new-card values), changed by the sheet's sections, and turned back
// into a card only on save; the stored card is untouched while the sheet is open.

#include "model/Uuid.h"
#include "model/records/AuthType.h"
#include "model/records/CardConfig.h"
#include "model/records/DisplayRule.h"
#include "model/records/FileWatchParsingMode.h"
#include "model/records/HTTPHeader.h"
#include "model/records/JSONPathExtraction.h"
#include "model/records/RefreshInterval.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// The sheet's two choices; the raw values are also the tiles' titles.
enum class CardCategory { pull, push };
enum class PullSourceType { remoteAPI, fileWatch, script };

std::string_view rawValue(CardCategory value);
std::optional<CardCategory> cardCategoryFromRawValue(std::string_view text);
const std::vector<CardCategory> &allCardCategories();
std::string_view rawValue(PullSourceType value);
std::optional<PullSourceType> pullSourceTypeFromRawValue(std::string_view text);
const std::vector<PullSourceType> &allPullSourceTypes();

// Texts are kept exactly as typed: the editor never trims, so spaces count as filled in.
struct CardEditorState
{
    std::string name;
    std::string url;
    RefreshInterval refreshInterval = RefreshInterval::oneMinute;
    bool showingError = false;
    std::string errorMessage;
    CardCategory selectedCategory = CardCategory::pull;
    PullSourceType pullSource = PullSourceType::remoteAPI;
    std::string pushIdentifier;
    bool pushIdentifierManuallyEdited = false;
    bool isAutoGeneratingIdentifier = false;
    std::string fileWatchPath;
    std::optional<std::vector<std::uint8_t>> fileWatchBookmarkData;
    FileWatchParsingMode fileWatchParsingMode = FileWatchParsingMode::raw;
    std::string fileWatchJsonPath;
    std::optional<std::int64_t> fileWatchLineLimit;
    std::string scriptPath;
    RefreshInterval scriptRefreshInterval = RefreshInterval::fiveMinutes;
    bool defaultMenuBar = false;
    bool showInNotch = false;
    std::string defaultMenuBarBackground;
    std::string defaultMenuBarTextColor;
    AuthType authType = AuthType::none;
    std::string basicUsername;
    std::string basicPassword;
    std::string bearerToken;
    AuthType actionAuthType = AuthType::none;
    std::string actionBasicUsername;
    std::string actionBasicPassword;
    std::string actionBearerToken;
    std::string oauth2TokenURL;
    std::string oauth2ClientId;
    std::string oauth2ClientSecret;
    std::string oauth2Scopes;
    std::string oauth2Audience;
    std::vector<HTTPHeader> headers;
    std::vector<JSONPathExtraction> jsonPathExtractions;
    std::int64_t jsonPathColumns = 1;
    std::optional<Uuid> testingExtractionId;
    std::vector<DisplayRule> displayRules;
    bool syncToCloud = false;

    bool isRemoteAPI() const
    {
        return selectedCategory == CardCategory::pull && pullSource == PullSourceType::remoteAPI;
    }
    bool isFileWatch() const
    {
        return selectedCategory == CardCategory::pull && pullSource == PullSourceType::fileWatch;
    }
    bool isScript() const { return selectedCategory == CardCategory::pull && pullSource == PullSourceType::script; }
    bool isPush() const { return selectedCategory == CardCategory::push; }
};

// The state the sheet opens with: new-card values without a card, else the card's values.
// A card whose source data is incomplete opens as a Remote API card.
CardEditorState loadCardEditorState(const std::optional<CardConfig> &config);

// What the sheet does each time it is shown, apart from reading the client secret: a new card
// takes the preset nearest to the settings' default refresh interval.
void applyAppearDefaults(CardEditorState &state, bool isEditing, double defaultRefreshInterval);

// Whether showing the sheet reads the card's stored OAuth2 client secret.
bool loadsClientSecretOnAppear(const std::optional<CardConfig> &config);

} // namespace quillpane
