/*
 * Uploads single card definitions and keeps, per card, the failure text of its latest upload. Each
 * syncCard raises the card's generation, and a reply records its outcome only if that generation
 * is unchanged and the uploader still exists. forget() raises the generation too, so an upload
 * still running is ignored. setFailure emits failuresChanged only when the stored text actually
 * changes.
 */
#include "cloud/CardSyncUploader.h"

#include "cloud/APIClient.h"
#include "model/ConsoleLog.h"
#include "model/cloud/APICardResponse.h"
#include "model/cloud/CardSyncConversion.h"
#include "model/cloud/CardSyncPayload.h"
#include "model/records/CardConfig.h"

#include <QPointer>

namespace quillpane {

CardSyncUploader::CardSyncUploader(APIClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
}

void CardSyncUploader::syncCard(const std::string &workspaceId, const CardConfig &config,
                                const std::string &logPrefix)
{
    const CardSyncPayload payload = makeCardSyncPayload(config);
    const Uuid card = config.id;
    // The map starts a card at 0, so its first upload is generation 1.
    const std::uint64_t generation = ++m_generations[card];
    // A name without letters or numbers gives no identifier: the client refuses it as invalid,
    // and that shows like any other failed upload.
    QPointer<CardSyncUploader> self(this);
    // The prefix is captured by value; the failure is printed even for a reply that turns out to
    // be stale.
    m_client.updateCard(workspaceId, payload.identifier.value_or(std::string()), payload,
                        [self, card, generation, logPrefix](APIResult<APICardResponse> result) {
                            if (!result.ok())
                                printLine(logPrefix + " Failed to sync card to API: " + result.failure->description());
                            if (!self || self->m_generations[card] != generation)
                                return;
                            self->setFailure(card, result.ok() ? std::nullopt
                                                               : std::optional(result.failure->description()));
                        });
}

std::optional<std::string> CardSyncUploader::failure(const Uuid &cardId) const
{
    const auto it = m_failures.find(cardId);
    if (it == m_failures.end())
        return std::nullopt;
    return it->second;
}

void CardSyncUploader::forget(const Uuid &cardId)
{
    ++m_generations[cardId];
    setFailure(cardId, std::nullopt);
}

void CardSyncUploader::setFailure(const Uuid &cardId, std::optional<std::string> failure)
{
    if (failure) {
        // A new entry, or a different text, emits; the same text again does not.
        auto [it, inserted] = m_failures.try_emplace(cardId, *failure);
        if (!inserted && it->second == *failure)
            return;
        it->second = std::move(*failure);
    } else if (m_failures.erase(cardId) == 0) {
        return;
    }
    emit failuresChanged();
}

} // namespace quillpane
