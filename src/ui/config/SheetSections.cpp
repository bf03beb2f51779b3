/*
 * Decides the sheet's section list and whether it may save, from the editor state and two flags
 * alone. visibleSections builds the ordered list the sheet lays out, objectName and title give
 * each section its widget name and header text, and isSaveEnabled checks the name plus the one
 * source field each card kind needs.
 */
#include "ui/config/SheetSections.h"

#include "ui/config/CardEditorState.h"

namespace quillpane {

std::string_view objectName(SheetSection section)
{
    switch (section) {
    case SheetSection::cardType: return "cardTypeSection";
    case SheetSection::cardDetails: return "cardDetailsSection";
    case SheetSection::pushEndpoints: return "pushEndpointsSection";
    case SheetSection::cloudSync: return "cloudSyncSection";
    case SheetSection::menuBarAppearance: return "menuBarAppearanceSection";
    case SheetSection::parsingMode: return "parsingModeSection";
    case SheetSection::authentication: return "authenticationSection";
    case SheetSection::actionAuthentication: return "actionAuthenticationSection";
    case SheetSection::customHeaders: return "customHeadersSection";
    case SheetSection::responseExtraction: return "responseExtractionSection";
    case SheetSection::displayRules: return "displayRulesSection";
    }
    // Reached only for a value outside the enum's named ones, which the switch does not cover.
    return "";
}

std::string_view title(SheetSection section)
{
    switch (section) {
    case SheetSection::cardType: return "Card Type";
    case SheetSection::cardDetails: return "Card Details";
    case SheetSection::pushEndpoints: return "Push Endpoints";
    case SheetSection::cloudSync: return "Cloud Sync";
    case SheetSection::menuBarAppearance: return "Tray Appearance";
    case SheetSection::parsingMode: return "Parsing Mode";
    case SheetSection::authentication: return "Authentication";
    case SheetSection::actionAuthentication: return "Action Authentication";
    case SheetSection::customHeaders: return "Custom Headers";
    case SheetSection::responseExtraction: return "Response Extraction";
    case SheetSection::displayRules: return "";
    }
    return "";
}

std::vector<SheetSection> visibleSections(const CardEditorState &state, bool isEditing, bool isLoggedIn)
{
    std::vector<SheetSection> sections;
    // Each call appends, so the order of the calls below is the order of the form.
    const auto addIf = [&sections](bool present, SheetSection section) {
        if (present)
            sections.push_back(section);
    };
    // Only a new card shows the type picker.
    addIf(!isEditing, SheetSection::cardType);
    sections.push_back(SheetSection::cardDetails);
    // Push endpoints need an identifier to build their addresses from; cloud sync appears only for
    // a push card while the user is logged in.
    addIf(state.isPush() && !state.pushIdentifier.empty(), SheetSection::pushEndpoints);
    addIf(state.isPush() && isLoggedIn, SheetSection::cloudSync);
    sections.push_back(SheetSection::menuBarAppearance);
    // Parsing mode waits until a file path is stored.
    addIf(state.isFileWatch() && !state.fileWatchPath.empty(), SheetSection::parsingMode);
    addIf(state.isRemoteAPI(), SheetSection::authentication);
    // Action authentication is listed for every card kind, unlike the request authentication just
    // above, which only a remote API card gets.
    sections.push_back(SheetSection::actionAuthentication);
    addIf(state.isRemoteAPI(), SheetSection::customHeaders);
    addIf(state.isRemoteAPI(), SheetSection::responseExtraction);
    sections.push_back(SheetSection::displayRules);
    return sections;
}

// Example: a push card named "CPU" with an empty identifier stops at the push check and gives
// false; once any identifier is stored it passes that check. A name of only spaces already passes
// the first check.
bool isSaveEnabled(const CardEditorState &state)
{
    if (state.name.empty())
        return false;
    if (state.isRemoteAPI() && state.url.empty())
        return false;
    if (state.isPush() && state.pushIdentifier.empty())
        return false;
    if (state.isFileWatch() && state.fileWatchPath.empty())
        return false;
    if (state.isScript() && state.scriptPath.empty())
        return false;
    return true;
}

} // namespace quillpane
