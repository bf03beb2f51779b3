#pragma once

// The cards kept on the desktop as floating panels, one per card: where a panel opens, its size,
// layout and placement, its content following the card states, and the stored list of open
// panels under "desktopWidgetPanelStates" that brings them back at the next start. Windows are
// the host's; this class holds the rules.

#include "model/CardState.h"
#include "ui/main/DesktopPinService.h"
#include "ui/surfaces/DesktopPanelHost.h"
#include "ui/surfaces/DesktopWidgetLayout.h"
#include "ui/surfaces/DesktopWidgetSize.h"
#include "ui/surfaces/PanelAlignment.h"
#include "ui/surfaces/PanelState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace quillpane {

class Scheduler;
class UserDefaults;

class DesktopWidgetManager : public DesktopPinService
{
public:
    struct Services
    {
        DesktopPanelHost &host;
        UserDefaults &defaults; // the standard domain
        Scheduler &scheduler;
        std::function<const std::vector<CardState> &()> cardStates;
        std::function<void(const Uuid &)> refreshCard;
    };

    enum class FrameChange { move, resize };

    static constexpr std::chrono::milliseconds kFrameSaveDelay { 100 };
    static constexpr std::chrono::milliseconds kRestoreGuard { 500 };

    explicit DesktopWidgetManager(Services services);
    ~DesktopWidgetManager() override;
    DesktopWidgetManager(const DesktopWidgetManager &) = delete;
    DesktopWidgetManager &operator=(const DesktopWidgetManager &) = delete;

    // DesktopPinService
    bool isPinned(const Uuid &cardId) const override { return m_pinned.contains(cardId); }
    bool hasPanel(const Uuid &cardId) const override { return m_panels.contains(cardId); }
    void showPanel(const Uuid &cardId) override;
    void closePanel(const Uuid &cardId) override;

    void closeAllPanels();
    void restorePanels();
    // The floating-panels shortcut: closes all when any is open, else restores the stored ones.
    void togglePanels();
    void alignPanel(const Uuid &cardId, PanelAlignment alignment);
    void setLayout(const Uuid &cardId, DesktopWidgetLayout layout);
    void resizePanel(const Uuid &cardId, DesktopWidgetSize size);
    void refresh(const Uuid &cardId);

    // From the card store and the theme.
    void refreshPanels(const std::vector<CardState> &states);
    void applyAppearance();
    // From a panel: the user moved or resized it; saved once the burst settles.
    void frameChanged(const Uuid &cardId, FrameChange change);

    std::vector<PanelState> loadPanelStates() const;
    void savePanelStates();

    bool isRestoring() const { return m_restoring; }
    bool anyPanelOpen() const { return !m_panels.empty(); }
    DesktopPanel *panel(const Uuid &cardId) const;
    DesktopWidgetSize sizeOf(const Uuid &cardId) const;
    DesktopWidgetLayout layoutOf(const Uuid &cardId) const;

private:
    const CardState *stateOf(const Uuid &cardId, const std::vector<CardState> &states) const;
    void placeNewPanel(DesktopPanel &panel, PanelSize size);
    void applyFrame(DesktopPanel &panel, const PanelRect &frame);
    void cancelFrameSaves(const Uuid &cardId);
    void removePanel(const Uuid &cardId);

    Services m_services;
    std::set<Uuid> m_pinned;
    std::map<Uuid, std::unique_ptr<DesktopPanel>> m_panels;
    std::map<Uuid, DesktopWidgetSize> m_sizes;
    std::map<Uuid, DesktopWidgetLayout> m_layouts;
    std::map<std::pair<Uuid, FrameChange>, std::uint64_t> m_frameSaves;
    bool m_restoring = false;
    std::uint64_t m_restoreTask = 0;
};

} // namespace quillpane
