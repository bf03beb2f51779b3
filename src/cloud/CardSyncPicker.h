#pragma once

// The state and operations of the card sync sheet: load the current workspace's cards, build
// the Push and Pull lists, push the chosen local cards up and pull the chosen cloud cards down.
// Lives as long as the sheet; every change is announced by changed().

#include "cloud/CardSyncLists.h"
#include "cloud/SyncableCard.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class APIClient;
class SyncCardStore;

class CardSyncPicker : public QObject
{
    Q_OBJECT

public:
    enum class Tab { push, pull };

    struct Services
    {
        APIClient &api;
        SyncCardStore &cards;
        std::function<std::optional<std::string>()> workspaceId;
    };

    explicit CardSyncPicker(Services services, QObject *parent = nullptr);
    ~CardSyncPicker() override;

    const std::vector<SyncableCard> &pushableCards() const { return m_lists.pushable; }
    const std::vector<SyncableCard> &pullableCards() const { return m_lists.pullable; }
    const std::vector<SyncableCard> &rows(Tab tab) const { return tab == Tab::push ? pushableCards() : pullableCards(); }
    bool isLoading() const { return m_isLoading; }
    bool isPushing() const { return m_isPushing; }
    bool isPulling() const { return m_isPulling; }
    const std::optional<std::string> &errorMessage() const { return m_errorMessage; }
    const std::optional<std::string> &syncMessage() const { return m_syncMessage; }
    std::optional<bool> syncSuccess() const { return m_syncSuccess; }
    Tab selectedTab() const { return m_selectedTab; }

    void setSelectedTab(Tab tab);
    void loadCards();
    void buildSyncLists(const std::vector<APICard> &cloudCards);
    void toggleSelection(const Uuid &id, Tab tab);
    void toggleSelectAll(Tab tab);
    // The upload answers one result per card and never fails as a whole.
    void pushSelected();
    void pullSelected();

signals:
    void changed();

private:
    void handlePushResults(const std::vector<SyncResult> &results);
    void reloadLater();

    Services m_services;
    CardSyncLists m_lists;
    bool m_isLoading = true;
    bool m_isPushing = false;
    bool m_isPulling = false;
    std::optional<std::string> m_errorMessage;
    std::optional<std::string> m_syncMessage;
    std::optional<bool> m_syncSuccess;
    Tab m_selectedTab = Tab::push;
    // Answers of calls made before the sheet went away are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillpane
