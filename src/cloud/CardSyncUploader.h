#pragma once

// The card tile's upload: stores one card definition in a cloud workspace, under the card's
// cloud identifier. An upload outlives the tile that started it, so its outcome is kept here,
// per card, for whichever tile shows the card.

#include "model/Uuid.h"

#include <QObject>

#include <map>
#include <optional>
#include <string>

namespace quillpane {

class APIClient;
struct CardConfig;

class CardSyncUploader : public QObject
{
    Q_OBJECT

public:
    explicit CardSyncUploader(APIClient &client, QObject *parent = nullptr);

    // Uploads the definition. A failure is printed after the caller's prefix and kept for the
    // card until a later upload of it succeeds or forget() is called.
    void syncCard(const std::string &workspaceId, const CardConfig &config,
                  const std::string &logPrefix = "[CardView]");
    // The description of the card's last failed upload.
    std::optional<std::string> failure(const Uuid &cardId) const;
    // Sync was switched off: the failure goes, and an upload still running is disregarded.
    void forget(const Uuid &cardId);

signals:
    void failuresChanged();

private:
    void setFailure(const Uuid &cardId, std::optional<std::string> failure);

    APIClient &m_client;
    std::map<Uuid, std::string> m_failures;
    // Raised by every upload and forget(): only the outcome of the latest upload counts.
    std::map<Uuid, std::uint64_t> m_generations;
};

} // namespace quillpane
