/*
 * Drives the sync sheet. loadCards fetches the workspace's cloud cards and rebuilds both lists
 * against the local store, the toggles edit selection, pushSelected uploads the chosen local
 * cards, and pullSelected imports the chosen cloud rows. State changes are announced with
 * changed(). Asynchronous answers check a shared alive flag that the destructor clears. After a
 * push or pull, the lists are reloaded through runLater.
 */
#include "cloud/CardSyncPicker.h"

#include "cloud/APIClient.h"
#include "cloud/CardSyncImport.h"
#include "cloud/SyncCardStore.h"
#include "model/cloud/APICardsResponse.h"
#include "model/cloud/CardSyncConversion.h"
#include "platform/RunLater.h"

namespace quillpane {

CardSyncPicker::CardSyncPicker(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

CardSyncPicker::~CardSyncPicker()
{
    *m_alive = false;
}

void CardSyncPicker::setSelectedTab(Tab tab)
{
    // No signal when the tab is unchanged.
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    emit changed();
}

void CardSyncPicker::loadCards()
{
    // Loading is shown and any old error cleared before the workspace check, so a missing
    // workspace still goes through the loading state.
    m_isLoading = true;
    m_errorMessage.reset();
    emit changed();

    const std::optional<std::string> workspace = m_services.workspaceId();
    if (!workspace) {
        m_errorMessage = "No workspace selected";
        m_isLoading = false;
        emit changed();
        return;
    }
    // The shared_ptr is copied into the callback, so the flag outlives this object and the
    // callback can read it after destruction.
    m_services.api.fetchWorkspaceCards(*workspace, [this, alive = m_alive](APIResult<APICardsResponse> result) {
        if (!*alive)
            return;
        // On failure, the previous lists stay as they were.
        if (result.ok())
            buildSyncLists(result.value->data);
        else
            m_errorMessage = result.failure->description();
        m_isLoading = false;
        emit changed();
    });
}

void CardSyncPicker::buildSyncLists(const std::vector<APICard> &cloudCards)
{
    m_lists = CardSyncLists::build(cloudCards, m_services.cards.cardConfigs());
    emit changed();
}

void CardSyncPicker::toggleSelection(const Uuid &id, Tab tab)
{
    quillpane::toggleSelection(tab == Tab::push ? m_lists.pushable : m_lists.pullable, id);
    emit changed();
}

void CardSyncPicker::toggleSelectAll(Tab tab)
{
    quillpane::toggleSelectAll(tab == Tab::push ? m_lists.pushable : m_lists.pullable);
    emit changed();
}

void CardSyncPicker::pushSelected()
{
    const std::optional<std::string> workspace = m_services.workspaceId();
    if (!workspace)
        return;
    // Only selected rows that hold a local config are sent; with none, nothing changes and no
    // signal is emitted.
    std::vector<CardSyncPayload> payloads;
    for (const SyncableCard &row : m_lists.pushable)
        if (row.isSelected && row.localConfig)
            payloads.push_back(makeCardSyncPayload(*row.localConfig));
    if (payloads.empty())
        return;

    m_isPushing = true;
    m_syncMessage.reset();
    m_syncSuccess.reset();
    emit changed();
    m_services.api.syncCards(*workspace, std::move(payloads), [this, alive = m_alive](std::vector<SyncResult> results) {
        if (*alive)
            handlePushResults(results);
    });
}

void CardSyncPicker::handlePushResults(const std::vector<SyncResult> &results)
{
    const SyncOutcome outcome = pushOutcome(results);
    m_syncMessage = outcome.message;
    m_syncSuccess = outcome.success;
    m_isPushing = false;
    emit changed();
    // Reloading recomputes the statuses against what the workspace now holds.
    reloadLater();
}

void CardSyncPicker::pullSelected()
{
    // The selected rows are copied because importCards works on this list while m_lists stays
    // untouched until the reload.
    std::vector<SyncableCard> rows;
    for (const SyncableCard &row : m_lists.pullable)
        if (row.isSelected && row.remoteCard)
            rows.push_back(row);
    if (rows.empty())
        return;

    // importCards runs within this call, so the pulling flag is set and cleared here, with a
    // changed() on each side.
    m_isPulling = true;
    m_syncMessage.reset();
    m_syncSuccess.reset();
    emit changed();

    const ImportCount count = importCards(m_services.cards, rows);
    const SyncOutcome outcome = pullOutcome(count.imported, count.updated);
    m_syncMessage = outcome.message;
    m_syncSuccess = outcome.success;
    m_isPulling = false;
    emit changed();
    reloadLater();
}

void CardSyncPicker::reloadLater()
{
    // Deferred to a later event-loop turn; passing `this` as context ties the call to this object.
    runLater(this, [this] { loadCards(); });
}

} // namespace quillpane
