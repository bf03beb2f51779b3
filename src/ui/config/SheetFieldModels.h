#pragma once

// What the add/edit sheet's sections show, computed from the editor state and outside values
// alone, so each section widget only paints it.

#include "model/Uuid.h"
#include "model/records/AuthType.h"
#include "model/records/HTTPHeader.h"
#include "model/records/JSONPathExtraction.h"
#include "model/records/OAuth2Config.h"
#include "model/records/FileWatchParsingMode.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

struct CardEditorState;

// ---- Push endpoints

struct PushEndpointRowModel
{
    std::string label;
    std::string symbol;
    std::string value;

    bool operator==(const PushEndpointRowModel &) const = default;
};

// HTTP, WebSocket, Socket and File, in that order, whatever the server's switches say.
std::vector<PushEndpointRowModel> pushEndpointRows(std::uint16_t port, const std::string &unixSocketPath,
                                                   const std::string &watchDirectory, const std::string &identifier);

// Which of the push server's ways in are switched on, and why its HTTP server does not listen
// when it should.
struct PushServerSwitches
{
    bool server = false;
    bool http = false;
    bool unixSocket = false;
    bool fileWatcher = false;
    std::optional<std::string> httpProblem;
};

// What the section says when some of its addresses receive nothing, and where in the settings
// that is changed; empty when every address is served.
std::string pushEndpointsServerNote(const PushServerSwitches &switches);

// Three lines joined by line feeds, no final one. A stored identifier may hold any text (other
// programs create cards too): one with characters outside [a-z0-9-] puts the address between
// single quotes, so a copied command cannot run what the identifier holds.
std::string examplePushCommand(std::uint16_t port, const std::string &identifier);

// ---- File watch

struct FileWatchModeText
{
    FileWatchParsingMode mode;
    std::string_view title;
    std::string_view description;
};
// The four modes in the order the segments show them.
const std::vector<FileWatchModeText> &fileWatchModeTexts();

struct LineLimitEntry
{
    std::string_view label;
    std::int64_t value; // 0 is "No limit"
};
const std::vector<LineLimitEntry> &lineLimitEntries();
// The menu's value: the stored number, 0 when absent.
std::int64_t lineLimitMenuValue(const std::optional<std::int64_t> &limit);
// What choosing an entry stores: absent for 0.
std::optional<std::int64_t> lineLimitFromMenu(std::int64_t value);
// "Display entire file" or "Display first N line(s)".
std::string lineLimitCaption(const std::optional<std::int64_t> &limit);

// ---- Script

// Each whitespace-separated word's first letter upper case and the rest lower case (root
// locale): "WEATHER" -> "Weather", "my-script" -> "My-script".
std::string capitalizedWords(std::string_view text);

// The card name a script's file name gives: without its extension and its interval part,
// capitalised ("cpu.30s.py" -> "Cpu", "weather.sh" -> "Weather").
std::string scriptNameFromFileName(std::string_view fileName);

// The picker's answer: stores the path, fills an empty name from the file name and takes the
// interval the file name carries, if any.
void applyPickedScript(CardEditorState &state, const std::string &path);

// Whether the script at the stored path (taken as it stands, no "~") is a file the user may run.
bool isExecutableScript(const std::string &path);

// ---- Authentication

// The line above the action-authentication picker.
std::string_view actionAuthHelpText(const CardEditorState &state);

// The note on the cloud worker host under "None", naming the first host; none without a host.
std::optional<std::string> requestAuthWorkerNote(const std::set<std::string> &hosts);
std::optional<std::string> actionAuthWorkerNote(const std::set<std::string> &hosts);

// The note under a field whose secret goes to the keyring; none while a keyring keeps it.
std::optional<std::string> noKeyringNote(bool keyringAvailable);

// The segment a type selects in a picker offering `offered`; -1 for none (a stored OAuth2
// action type selects nothing).
int authSegmentIndex(AuthType type, const std::vector<AuthType> &offered);
const std::vector<AuthType> &actionAuthTypes();

// ---- Optional texts

// A field shows an absent value as the empty text; an empty text is stored as absent, any
// other exactly as typed.
std::string fieldText(const std::optional<std::string> &value);
std::optional<std::string> optionalFieldText(const std::string &text);

// ---- Extractions

JSONPathExtraction newExtraction();

// The test button's reason: "Enter an API endpoint first" for an empty URL, else the HTTPS one.
std::string_view testDisabledReason(const std::string &url);

struct TestButtonModel
{
    bool enabled;
    bool accent; // the accent colour, else the secondary one
    std::string helpText;

    bool operator==(const TestButtonModel &) const = default;
};
TestButtonModel testButtonModel(const std::string &path, bool isTestDisabled, std::string_view reason);

// What the JSONPath tester is given for one extraction. The typed client secret is not among
// them: the tester reads the stored one for a saved card.
struct JSONPathTestArguments
{
    std::string url;
    AuthType authType = AuthType::none;
    std::string basicUsername;
    std::string basicPassword;
    std::string bearerToken;
    std::optional<OAuth2Config> oauth2Config;
    std::optional<Uuid> oauth2CardId;
    std::vector<HTTPHeader> headers;
    std::string jsonPath;
};
JSONPathTestArguments jsonPathTestArguments(const CardEditorState &state, const std::optional<Uuid> &editedCardId,
                                            const Uuid &extractionId);

} // namespace quillpane
