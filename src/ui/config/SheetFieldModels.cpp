/*
 * Pure text and value helpers behind the sheet's widgets, free of widget code. They cover push
 * endpoint rows, the server note and the example command, plus the file-watch mode and line-limit
 * menu texts. Others derive a script name and interval from a picked file, give the auth notes and
 * segment indices, and map between optional strings and field text. The last build the JSONPath
 * test button and its request arguments. Each menu list is a function-local static built once and
 * returned by reference.
 */
#include "ui/config/SheetFieldModels.h"

#include "model/Text.h"
#include "model/records/RefreshInterval.h"
#include "sources/ScriptExecutor.h"
#include "ui/config/CardEditorState.h"
#include "ui/widgets/IdList.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace quillpane {

namespace {

// An empty identifier counts as clean, since all_of over nothing is true.
bool isCleanIdentifier(const std::string &identifier)
{
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// POSIX shell single quoting: a quote inside ends the quoted run, adds an escaped quote and
// opens a new run.
std::string singleQuoted(const std::string &text)
{
    // For example, it's becomes 'it'\''s', which the shell reads back as the original text.
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string pushURL(std::uint16_t port, const std::string &identifier)
{
    return "http://localhost:" + std::to_string(port) + "/push/" + identifier;
}

} // namespace

std::vector<PushEndpointRowModel> pushEndpointRows(std::uint16_t port, const std::string &unixSocketPath,
                                                   const std::string &watchDirectory, const std::string &identifier)
{
    // Four rows in fixed order: HTTP, WebSocket, Socket, File. PushEndpointsSection relies on this
    // count and order. With folder "/w" and identifier "x", the File row is "/w/x.json".
    return {
        { "HTTP", "globe", pushURL(port, identifier) },
        { "WebSocket", "bolt.horizontal", "ws://localhost:" + std::to_string(port) + "/ws" },
        { "Socket", "terminal", unixSocketPath },
        { "File", "doc", watchDirectory + "/" + identifier + ".json" },
    };
}

std::string pushEndpointsServerNote(const PushServerSwitches &switches)
{
    // The names the settings window shows: its tab, the section's title and the switches.
    static const std::string where = " in Settings \u2192 General \u2192 Local Push Server.";
    // With the server off, the transports do not matter, so this message stands alone.
    if (!switches.server)
        return "The local push server is off: nothing receives pushes at these addresses. Turn on "
               "\u201cEnable Local Push Server\u201d" + where;
    std::vector<std::string> off;
    if (!switches.http)
        off.emplace_back("HTTP & WebSocket");
    if (!switches.unixSocket)
        off.emplace_back("Unix Socket");
    if (!switches.fileWatcher)
        off.emplace_back("File Watcher");
    std::string note;
    if (!off.empty()) {
        std::string names;
        for (std::size_t i = 0; i < off.size(); ++i)
            names += (i == 0 ? "" : i + 1 == off.size() ? " and " : ", ") + off[i];
        note = off.size() == 1 ? names + " is off: its address receives nothing. Turn it on" + where
                               : names + " are off: their addresses receive nothing. Turn them on" + where;
    }
    // A port problem is only reported while HTTP is switched on. It goes on its own line after any
    // "off" sentence.
    if (switches.http && switches.httpProblem) {
        if (!note.empty())
            note += "\n";
        note += "The HTTP server is not listening: " + *switches.httpProblem + ". Choose another port" + where;
    }
    return note;
}

std::string examplePushCommand(std::uint16_t port, const std::string &identifier)
{
    const std::string url = pushURL(port, identifier);
    // Only an identifier outside [a-z0-9-], such as one loaded with other characters, gets the URL
    // single-quoted, so the shell sees it as one word.
    return "curl -X POST " + (isCleanIdentifier(identifier) ? url : singleQuoted(url)) + " \\\n"
           "  -H \"Content-Type: application/json\" \\\n"
           "  -d '{\"items\":[{\"title\":\"Value\",\"type\":\"number\",\"value\":42}]}'";
}

const std::vector<FileWatchModeText> &fileWatchModeTexts()
{
    static const std::vector<FileWatchModeText> texts {
        { FileWatchParsingMode::raw, "Raw Content", "Display entire file as text" },
        { FileWatchParsingMode::jsonPath, "JSONPath", "Extract value using JSONPath" },
        { FileWatchParsingMode::items, "Items Array", "Parse as card items array" },
        { FileWatchParsingMode::markdown, "Markdown Tasks", "Parse markdown checkboxes as checklist" },
    };
    return texts;
}

const std::vector<LineLimitEntry> &lineLimitEntries()
{
    // Menu value 0 stands for no limit; lineLimitMenuValue and lineLimitFromMenu map it to and
    // from an absent limit.
    static const std::vector<LineLimitEntry> entries {
        { "No limit", 0 },    { "1 line", 1 },     { "2 lines", 2 },   { "3 lines", 3 },     { "5 lines", 5 },
        { "10 lines", 10 },   { "20 lines", 20 },  { "50 lines", 50 }, { "100 lines", 100 },
    };
    return entries;
}

std::int64_t lineLimitMenuValue(const std::optional<std::int64_t> &limit)
{
    return limit.value_or(0);
}

std::optional<std::int64_t> lineLimitFromMenu(std::int64_t value)
{
    if (value == 0)
        return std::nullopt;
    return value;
}

std::string lineLimitCaption(const std::optional<std::int64_t> &limit)
{
    if (!limit)
        return "Display entire file";
    // For example, 1 gives "Display first 1 line" and 5 gives "Display first 5 lines".
    return "Display first " + std::to_string(*limit) + " line" + (*limit == 1 ? "" : "s");
}

// Works on code points, so a first letter outside ASCII is upper-cased whole. Whitespace is copied
// as it is, so "hELLO  world" becomes "Hello  World" with both spaces kept.
std::string capitalizedWords(std::string_view text)
{
    const std::u32string chars = text::toUtf32(text);
    std::string out;
    std::u32string word;
    const auto flush = [&] {
        if (word.empty())
            return;
        out += text::toUpper(text::fromUtf32(word.substr(0, 1)));
        out += text::toLower(text::fromUtf32(word.substr(1)));
        word.clear();
    };
    for (const char32_t c : chars) {
        if (text::isWhitespace(c)) {
            flush();
            out += text::fromUtf32(std::u32string(1, c));
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

std::string scriptNameFromFileName(std::string_view fileName)
{
    const std::size_t lastDot = fileName.rfind('.');
    // Drops the last extension. A name without a dot is its own stem, and one starting with its
    // only dot, such as ".env", gives an empty stem.
    const std::string_view stem = lastDot == std::string_view::npos ? fileName : fileName.substr(0, lastDot);
    const std::size_t intervalDot = stem.rfind('.');
    // A second dot is dropped, with the part after it, only when ScriptExecutor::parseInterval
    // accepts that part. Otherwise the whole stem is kept. For example, "my script.sh" gives "My
    // Script".
    if (intervalDot != std::string_view::npos && ScriptExecutor::parseInterval(stem.substr(intervalDot + 1)))
        return capitalizedWords(stem.substr(0, intervalDot));
    return capitalizedWords(stem);
}

void applyPickedScript(CardEditorState &state, const std::string &path)
{
    state.scriptPath = path;
    const std::string fileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    // A name the user has already typed is never replaced.
    if (state.name.empty())
        state.name = scriptNameFromFileName(fileName);
    // The refresh interval changes only when the file name yields one, snapped to the nearest
    // offered interval; otherwise the earlier choice stays.
    if (const std::optional<double> interval = ScriptExecutor::intervalFromFileName(fileName))
        state.scriptRefreshInterval = closestRefreshInterval(*interval);
}

bool isExecutableScript(const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path));
    // Both checks are needed: a directory can carry the executable bit but is not a script.
    return info.isFile() && info.isExecutable();
}

std::string_view actionAuthHelpText(const CardEditorState &state)
{
    if (state.isRemoteAPI())
        return "Actions inherit card auth by default. Set custom auth to override.";
    return "Auth applied to action HTTP requests.";
}

std::optional<std::string> requestAuthWorkerNote(const std::set<std::string> &hosts)
{
    if (hosts.empty())
        return std::nullopt;
    // std::set is sorted, so only the first host in that order is named. The same holds for the
    // action note.
    return "Endpoints on " + *hosts.begin() + " are authenticated automatically with your account.";
}

std::optional<std::string> actionAuthWorkerNote(const std::set<std::string> &hosts)
{
    if (hosts.empty())
        return std::nullopt;
    return "Actions that send requests to " + *hosts.begin() + " are authenticated automatically with your account.";
}

std::optional<std::string> noKeyringNote(bool keyringAvailable)
{
    if (keyringAvailable)
        return std::nullopt;
    return "No keyring is available: this secret lasts until Quillpane quits";
}

int authSegmentIndex(AuthType type, const std::vector<AuthType> &offered)
{
    const auto it = std::find(offered.begin(), offered.end(), type);
    // Returns -1 when the picker does not offer the type. For example, oauth2 is not among
    // actionAuthTypes.
    return it == offered.end() ? -1 : int(it - offered.begin());
}

const std::vector<AuthType> &actionAuthTypes()
{
    static const std::vector<AuthType> types { AuthType::none, AuthType::basic, AuthType::bearer };
    return types;
}

std::string fieldText(const std::optional<std::string> &value)
{
    return value.value_or(std::string());
}

std::optional<std::string> optionalFieldText(const std::string &text)
{
    // An empty field is stored as absent, and fieldText turns absent back into an empty field.
    if (text.empty())
        return std::nullopt;
    return text;
}

JSONPathExtraction newExtraction()
{
    JSONPathExtraction extraction;
    // A random id per extraction keeps entries apart in the id list even when their paths are
    // equal.
    extraction.id = Uuid::random();
    return extraction;
}

std::string_view testDisabledReason(const std::string &url)
{
    // Only the URL's emptiness picks the reason. Whether testing is disabled at all is decided by
    // the caller.
    if (url.empty())
        return "Enter an API endpoint first";
    return "JSONPath testing requires an HTTPS URL or localhost";
}

TestButtonModel testButtonModel(const std::string &path, bool isTestDisabled, std::string_view reason)
{
    // An empty path disables the button whatever the URL, with its own reason. Otherwise both
    // flags follow !isTestDisabled and carry the given reason.
    if (path.empty())
        return { false, false, "Enter a JSONPath first" };
    return { !isTestDisabled, !isTestDisabled, std::string(reason) };
}

JSONPathTestArguments jsonPathTestArguments(const CardEditorState &state, const std::optional<Uuid> &editedCardId,
                                            const Uuid &extractionId)
{
    JSONPathTestArguments args;
    args.url = state.url;
    args.authType = state.authType;
    args.basicUsername = state.basicUsername;
    args.basicPassword = state.basicPassword;
    args.bearerToken = state.bearerToken;
    // OAuth2 settings are passed only for that auth type. Empty scopes and audience are passed as
    // absent.
    if (state.authType == AuthType::oauth2)
        args.oauth2Config = OAuth2Config { state.oauth2TokenURL, state.oauth2ClientId,
                                           optionalFieldText(state.oauth2Scopes),
                                           optionalFieldText(state.oauth2Audience) };
    args.oauth2CardId = editedCardId;
    args.headers = state.headers;
    // The path comes from the extraction whose id was given, not from the first one in the list.
    args.jsonPath = idList::read(state.jsonPathExtractions, extractionId).path;
    return args;
}

} // namespace quillpane
