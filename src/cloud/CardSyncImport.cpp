/*
 * Brings cloud cards into a local card store. importCards matches each row's cloud card to the
 * local cards by name slug. An unknown slug adds the converted cloud card. A known slug looks up
 * the first local card with that slug in the store's current list and overwrites it with
 * pulledReplacement. pulledReplacement starts from the local card and copies over only what the
 * cloud card carries.
 */
#include "cloud/CardSyncImport.h"

#include "model/cloud/Slug.h"

#include <unordered_set>

namespace quillpane {

namespace {

// The local extraction with the same path and title, whose display rules the user made here.
const JSONPathExtraction *matchingExtraction(const std::vector<JSONPathExtraction> &local,
                                             const JSONPathExtraction &cloud)
{
    // Returns the first match, so when several local extractions share a path and title, only the
    // earliest one lends its display rules.
    for (const JSONPathExtraction &candidate : local)
        if (candidate.path == cloud.path && candidate.title == cloud.title)
            return &candidate;
    return nullptr;
}

} // namespace

CardConfig pulledReplacement(const CardConfig &local, const APICard &cloud)
{
    const CardConfig converted = cloud.toCardConfig();
    // Starting from the local card is what keeps every field the cloud never sends.
    CardConfig merged = local;
    merged.name = converted.name;
    merged.url = converted.url;
    merged.refreshInterval = converted.refreshInterval;
    // The cloud cannot carry a script card (it arrives as an HTTP card): a local one stays.
    if (!(cloud.source == "script" && local.source.isPull(PullMode::script)))
        merged.source = converted.source;
    merged.authType = converted.authType;
    merged.headers = converted.headers;
    merged.jsonPathExtractions = converted.jsonPathExtractions;
    // The extraction list itself comes from the cloud; each cloud extraction that finds a local
    // twin takes that twin's display rules, and the others keep what the conversion gave them.
    for (JSONPathExtraction &extraction : merged.jsonPathExtractions)
        if (const JSONPathExtraction *mine = matchingExtraction(local.jsonPathExtractions, extraction))
            extraction.displayRules = mine->displayRules;
    // These optional groups overwrite only when the cloud card has them; when they are absent, the
    // local values stay.
    if (cloud.menuBar) {
        merged.defaultMenuBar = converted.defaultMenuBar;
        merged.defaultMenuBarBackground = converted.defaultMenuBarBackground;
        merged.defaultMenuBarTextColor = converted.defaultMenuBarTextColor;
    }
    if (cloud.oauth2)
        merged.oauth2Config = converted.oauth2Config;
    if (cloud.filePath)
        merged.fileWatchPath = converted.fileWatchPath;
    if (cloud.parsingMode)
        merged.fileWatchParsingMode = converted.fileWatchParsingMode;
    if (cloud.jsonPath)
        merged.fileWatchJsonPath = converted.fileWatchJsonPath;
    return merged;
}

ImportCount importCards(SyncCardStore &store, const std::vector<SyncableCard> &rows)
{
    // Taken once, before any row is handled, from the list as it stood then.
    std::unordered_set<std::string> localSlugs;
    for (const CardConfig &config : store.cardConfigs())
        localSlugs.insert(makeSlug(config.name));

    ImportCount count;
    for (const SyncableCard &row : rows) {
        if (!row.remoteCard)
            continue;
        const APICard &cloud = *row.remoteCard;
        const std::string slug = makeSlug(cloud.name);
        if (!localSlugs.contains(slug)) {
            store.addCard(cloud.toCardConfig());
            ++count.imported;
            continue;
        }
        // The first local card with the slug as the list stands now (an earlier row may have renamed it).
        const CardConfig *target = nullptr;
        // Rescanned for every row because updateCard can change names, so pointers or slugs from
        // an earlier pass may no longer hold.
        for (const CardConfig &config : store.cardConfigs()) {
            if (makeSlug(config.name) == slug) {
                target = &config;
                break;
            }
        }
        // The slug was local at the start, but no card carries it now (for instance, an earlier
        // row renamed it), so the cloud card is added instead.
        if (!target) {
            store.addCard(cloud.toCardConfig());
            ++count.imported;
            continue;
        }
        // Built before updateCard, since `target` points into the store's list, which the update
        // may change.
        const CardConfig replacement = pulledReplacement(*target, cloud);
        store.updateCard(replacement);
        ++count.updated;
    }
    return count;
}

} // namespace quillpane
