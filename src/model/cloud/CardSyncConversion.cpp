#include "model/cloud/CardSyncConversion.h"

#include "model/Numeric.h"
#include "model/cloud/Slug.h"

namespace quillpane {

namespace {

bool setAndNotEmpty(const std::optional<std::string> &text)
{
    return text && !text->empty();
}

} // namespace

CardSyncPayload makeCardSyncPayload(const CardConfig &config)
{
    CardSyncPayload p;
    if (const std::string *identifier = config.source.pushIdentifier()) {
        p.source = "push";
        // A synced push card goes under the identifier it stores as remoteCardId, where its
        // pushes are forwarded and from which the cloud's row changes come back; the slug would
        // upload "Build_Status" as "build-status" and split one card in two.
        p.identifier = setAndNotEmpty(config.remoteCardId) ? *config.remoteCardId : makeSlug(*identifier);
    } else {
        switch (config.source.pullMode().value_or(PullMode::http)) {
        case PullMode::http:
            p.source = "remote";
            break;
        case PullMode::file:
            p.source = "fileWatch";
            break;
        case PullMode::script:
            p.source = "script";
            break;
        }
        p.identifier = makeSlug(config.name);
    }
    p.name = config.name;
    if (!config.url.empty())
        p.url = config.url;
    // A stored interval may be NaN or beyond the integer range; the cast must stay defined.
    p.refreshInterval = numeric::saturatingInt64(config.refreshInterval);
    switch (config.authType) {
    case AuthType::none:
        break;
    case AuthType::basic:
        p.authType = "basic";
        break;
    case AuthType::bearer:
        p.authType = "bearer";
        break;
    case AuthType::oauth2:
        p.authType = "oauth2";
        break;
    }
    if (!config.jsonPathExtractions.empty()) {
        p.jsonPathExtractions.emplace();
        for (const auto &extraction : config.jsonPathExtractions)
            p.jsonPathExtractions->push_back(syncDictionary(extraction));
    }
    if (!config.headers.empty()) {
        p.headers.emplace();
        for (const auto &header : config.headers)
            if (!header.key.empty())
                p.headers->push_back({ { "key", header.key }, { "value", header.value } });
    }
    if (config.defaultMenuBar) {
        Json menuBar = Json::object();
        menuBar["enabled"] = true;
        if (setAndNotEmpty(config.defaultMenuBarBackground))
            menuBar["background"] = *config.defaultMenuBarBackground;
        if (setAndNotEmpty(config.defaultMenuBarTextColor))
            menuBar["textColor"] = *config.defaultMenuBarTextColor;
        p.menuBar = std::move(menuBar);
    }
    return p;
}

Json syncDictionary(const JSONPathExtraction &extraction)
{
    Json out = Json::object();
    out["path"] = extraction.path;
    out["title"] = extraction.title;
    if (setAndNotEmpty(extraction.icon))
        out["icon"] = *extraction.icon;
    if (setAndNotEmpty(extraction.color))
        out["color"] = *extraction.color;
    if (const std::string_view format = rawValue(extraction.format); !format.empty())
        out["format"] = std::string(format);
    return out;
}

} // namespace quillpane
