#pragma once

// The realtime card channel's handling of "card_data" row changes: a change becomes a push
// to the local card with that push identifier, marked as coming from the cloud so the card
// store does not send it back, and the row's notification is posted.

#include "cloud/RowChangeEvent.h"

#include <QObject>

#include <optional>
#include <string>

namespace quillpane {

class CardPushSink;
class PushNotificationPoster;

class SupabaseRealtimeManager : public QObject
{
    Q_OBJECT

public:
    // Both borrowed; they must outlive the manager.
    SupabaseRealtimeManager(CardPushSink &cards, PushNotificationPoster &notifications, QObject *parent = nullptr);

    // The workspace whose rows are applied; rows of another workspace are dropped. Copied
    // from the settings at each connect, so a change of workspace waits for the next one.
    const std::optional<std::string> &currentWorkspaceId() const { return m_currentWorkspaceId; }
    void setCurrentWorkspaceId(std::optional<std::string> workspaceId);

    // Applies one change, on the main thread. Never throws: a bad row is dropped (logged
    // where it gets that far). The push happens before returning; the notification is
    // posted on a later turn of the event loop, not waited for.
    void handleCardDataChange(const RowChangeEvent &event);

private:
    CardPushSink &m_cards;
    PushNotificationPoster &m_notifications;
    std::optional<std::string> m_currentWorkspaceId;
};

} // namespace quillpane
