/*
 * Keeps one DesktopPanel per pinned card in m_panels, and each card's size and layout in maps that
 * outlive the panel. Whenever the set of open panels or their frames changes, it writes the list
 * under one defaults key. showPanel reads the stored entry to choose size, layout and frame.
 * restorePanels replays every stored entry and then blocks saving for a guard period, so the
 * half-rebuilt list never overwrites the stored one. Moves and resizes reported by panels are
 * saved after a short delay, with one pending task per card and kind of change, and every pending
 * task is cancelled when the manager is destroyed.
 */
#include "ui/surfaces/DesktopWidgetManager.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/surfaces/DesktopPanelPlacement.h"

#include <algorithm>

namespace quillpane {

DesktopWidgetManager::DesktopWidgetManager(Services services)
    : m_services(std::move(services))
{
}

DesktopWidgetManager::~DesktopWidgetManager()
{
    // The pending tasks capture this; cancelling them keeps them from running against a destroyed
    // manager.
    for (const auto &[key, task] : m_frameSaves)
        m_services.scheduler.cancel(task);
    if (m_restoreTask)
        m_services.scheduler.cancel(m_restoreTask);
}

DesktopPanel *DesktopWidgetManager::panel(const Uuid &cardId) const
{
    const auto it = m_panels.find(cardId);
    return it == m_panels.end() ? nullptr : it->second.get();
}

DesktopWidgetSize DesktopWidgetManager::sizeOf(const Uuid &cardId) const
{
    const auto it = m_sizes.find(cardId);
    // A card never sized gets medium, and the map itself is left unchanged.
    return it == m_sizes.end() ? kFallbackDesktopWidgetSize : it->second;
}

DesktopWidgetLayout DesktopWidgetManager::layoutOf(const Uuid &cardId) const
{
    const auto it = m_layouts.find(cardId);
    return it == m_layouts.end() ? kFallbackDesktopWidgetLayout : it->second;
}

const CardState *DesktopWidgetManager::stateOf(const Uuid &cardId, const std::vector<CardState> &states) const
{
    const auto it =
        std::find_if(states.begin(), states.end(), [&](const CardState &s) { return s.id == cardId; });
    return it == states.end() ? nullptr : &*it;
}

void DesktopWidgetManager::applyFrame(DesktopPanel &panel, const PanelRect &frame)
{
    panel.setFrame(frameOnScreen(frame, m_services.host.availableAreas(), m_services.host.mainAvailable()));
}

void DesktopWidgetManager::placeNewPanel(DesktopPanel &panel, PanelSize size)
{
    std::vector<PanelRect> open;
    for (const auto &[id, other] : m_panels)
        open.push_back(other->frame());
    // newPanelFrame is given the frames of all open panels and the tray icon's frame. When it
    // returns no frame, the panel is centred instead.
    if (const auto frame = newPanelFrame(m_services.host.mainAvailable(), size, open, m_services.host.trayIconFrame()))
        applyFrame(panel, *frame);
    else
        panel.centre();
}

void DesktopWidgetManager::showPanel(const Uuid &cardId)
{
    // Showing a card that already has a panel does nothing, so that panel keeps its frame.
    if (m_panels.contains(cardId))
        return;
    const CardState *state = stateOf(cardId, m_services.cardStates());
    // A card id absent from the current states gets no panel.
    if (!state)
        return;
    DesktopWidgetSize size = sizeOf(cardId);
    DesktopWidgetLayout layout = layoutOf(cardId);

    const std::vector<PanelState> stored = loadPanelStates();
    const auto saved =
        std::find_if(stored.begin(), stored.end(), [&](const PanelState &s) { return s.cardId == cardId; });
    // A stored layout replaces the one in m_layouts only when its text is known. An entry with no
    // layout, or with an unknown one, keeps layoutOf's answer.
    if (saved != stored.end() && saved->layout) {
        if (const auto storedLayout = desktopWidgetLayoutFromRawValue(*saved->layout)) {
            layout = *storedLayout;
            m_layouts[cardId] = layout;
        }
    }
    std::optional<DesktopWidgetSize> savedSize;
    if (saved != stored.end())
        savedSize = desktopWidgetSizeFromRawValue(saved->size);
    // The size is handled the same way: only a known stored size text overrides sizeOf and is
    // written back to m_sizes.
    if (savedSize) {
        size = *savedSize;
        m_sizes[cardId] = size;
    }

    std::unique_ptr<DesktopPanel> panel = m_services.host.makePanel(cardId, size);
    panel->setSizeLimits(minimumSize(size), maximumSize(size));
    panel->setContent(*state, layout);
    // There are three cases. With no stored entry, the panel gets a new place. With a known stored
    // size, it gets the stored frame for that size. With a stored entry whose size text is
    // unknown, it gets the current size's default frame at the origin.
    if (saved == stored.end())
        placeNewPanel(*panel, defaultSize(size));
    else if (savedSize)
        applyFrame(*panel, storedFrame(*saved, size));
    else // a size of no known name: the frame it was made with, at the desktop's origin
        applyFrame(*panel, PanelRect { 0, 0, defaultSize(size).width, defaultSize(size).height });

    // The reference is taken before the unique_ptr is moved into the map, which leaves the pointer
    // empty.
    DesktopPanel &shown = *panel;
    m_panels.emplace(cardId, std::move(panel));
    m_pinned.insert(cardId);
    shown.showWithoutActivating();
    // This save is skipped while restoring, so showing each panel during restorePanels doesn't
    // rewrite the stored list.
    savePanelStates();
}

void DesktopWidgetManager::cancelFrameSaves(const Uuid &cardId)
{
    // Both kinds of pending save are cancelled, so none of them runs for a panel that is gone.
    for (FrameChange change : { FrameChange::move, FrameChange::resize }) {
        if (const auto it = m_frameSaves.find({ cardId, change }); it != m_frameSaves.end()) {
            m_services.scheduler.cancel(it->second);
            m_frameSaves.erase(it);
        }
    }
}

void DesktopWidgetManager::removePanel(const Uuid &cardId)
{
    cancelFrameSaves(cardId);
    // Erasing destroys the panel, while m_sizes and m_layouts keep their entries for a later
    // showPanel.
    m_panels.erase(cardId);
    m_pinned.erase(cardId);
}

void DesktopWidgetManager::closePanel(const Uuid &cardId)
{
    if (!m_panels.contains(cardId))
        return;
    removePanel(cardId);
    savePanelStates();
}

void DesktopWidgetManager::closeAllPanels()
{
    // The save comes before the removal, so the stored list still names every open panel and
    // restorePanels can bring them all back. removePanel itself saves nothing.
    savePanelStates();
    // The ids are copied first because removePanel erases from the map being walked.
    std::vector<Uuid> ids;
    for (const auto &[id, panel] : m_panels)
        ids.push_back(id);
    for (const Uuid &id : ids)
        removePanel(id);
}

void DesktopWidgetManager::restorePanels()
{
    // The flag is set before any panel is shown, so the saves in showPanel are skipped. An earlier
    // guard task is cancelled so it can't clear the flag partway through.
    m_restoring = true;
    if (m_restoreTask)
        m_services.scheduler.cancel(m_restoreTask);
    m_restoreTask = 0;
    for (const PanelState &entry : loadPanelStates()) {
        // Unknown texts give the fallback, so every stored card gets a size and a layout even when
        // showPanel finds no state for it.
        m_sizes[entry.cardId] =
            desktopWidgetSizeFromRawValue(entry.size).value_or(kFallbackDesktopWidgetSize);
        m_layouts[entry.cardId] = entry.layout
            ? desktopWidgetLayoutFromRawValue(*entry.layout).value_or(kFallbackDesktopWidgetLayout)
            : kFallbackDesktopWidgetLayout;
        showPanel(entry.cardId);
    }
    // The flag stays up for 500 ms after the last panel is shown. Moves reported in that time
    // still schedule saves, but any that fire before the guard ends save nothing.
    m_restoreTask = m_services.scheduler.schedule(kRestoreGuard, [this] {
        m_restoreTask = 0;
        m_restoring = false;
    });
}

void DesktopWidgetManager::togglePanels()
{
    if (anyPanelOpen())
        closeAllPanels();
    else
        restorePanels();
}

void DesktopWidgetManager::alignPanel(const Uuid &cardId, PanelAlignment alignment)
{
    DesktopPanel *p = panel(cardId);
    if (!p)
        return;
    const auto frame = alignedFrame(m_services.host.mainAvailable(), p->frame(), alignment);
    // When no aligned frame is given, the panel stays where it is and nothing is saved.
    if (!frame)
        return;
    p->setFrame(*frame);
    savePanelStates();
}

void DesktopWidgetManager::setLayout(const Uuid &cardId, DesktopWidgetLayout layout)
{
    // The layout is kept even with no panel open. The save that follows writes only open panels,
    // so a later showPanel finds no stored entry for the card and uses this layout.
    m_layouts[cardId] = layout;
    if (DesktopPanel *p = panel(cardId)) {
        if (const CardState *state = stateOf(cardId, m_services.cardStates()))
            p->setContent(*state, layout);
    }
    savePanelStates();
}

void DesktopWidgetManager::resizePanel(const Uuid &cardId, DesktopWidgetSize size)
{
    m_sizes[cardId] = size;
    if (DesktopPanel *p = panel(cardId)) {
        p->setSizeLimits(minimumSize(size), maximumSize(size));
        p->setFrame(resizedFrame(p->frame(), size));
    }
    savePanelStates();
}

void DesktopWidgetManager::refresh(const Uuid &cardId)
{
    if (m_services.refreshCard)
        m_services.refreshCard(cardId);
}

void DesktopWidgetManager::refreshPanels(const std::vector<CardState> &states)
{
    std::vector<Uuid> gone;
    for (const auto &[id, p] : m_panels) {
        // A panel whose card has no state any more is collected here and closed after the loop,
        // because closePanel erases from m_panels.
        if (const CardState *state = stateOf(id, states))
            p->setContent(*state, layoutOf(id));
        else
            gone.push_back(id);
    }
    for (const Uuid &id : gone)
        closePanel(id);
}

void DesktopWidgetManager::applyAppearance()
{
    const std::vector<CardState> &states = m_services.cardStates();
    for (const auto &[id, p] : m_panels) {
        // After the appearance changes, the content is set again from the card's current state and
        // layout.
        p->applyAppearance();
        if (const CardState *state = stateOf(id, states))
            p->setContent(*state, layoutOf(id));
    }
}

void DesktopWidgetManager::frameChanged(const Uuid &cardId, FrameChange change)
{
    if (!m_panels.contains(cardId))
        return;
    const auto key = std::make_pair(cardId, change);
    // A new report cancels the pending save of the same kind for that card. A drag's burst of
    // moves therefore writes once, 100 ms after the last move.
    if (const auto it = m_frameSaves.find(key); it != m_frameSaves.end())
        m_services.scheduler.cancel(it->second);
    m_frameSaves[key] = m_services.scheduler.schedule(kFrameSaveDelay, [this, key] {
        // The finished task's id leaves the map before saving, so no later cancel is sent for it.
        m_frameSaves.erase(key);
        savePanelStates();
    });
}

std::vector<PanelState> DesktopWidgetManager::loadPanelStates() const
{
    return readPanelStates(m_services.defaults.value(kPanelStatesKey));
}

void DesktopWidgetManager::savePanelStates()
{
    // Skipped during the restore guard, so a partly rebuilt set of panels is never stored.
    if (m_restoring)
        return;
    std::vector<PanelState> states;
    for (const auto &[id, p] : m_panels)
        states.push_back(PanelState::of(id, p->frame(), sizeOf(id), layoutOf(id)));
    m_services.defaults.setValue(kPanelStatesKey, panelStatesJson(states));
}

} // namespace quillpane
