#pragma once

// The tile of one card in the main window's list: header row with the name, cached-data
// badge, cloud-sync button and hover toolbar; the stale and file-access banners; the content.
// A tile is kept per card and fed new states in place, so its item views (and their own
// state) survive pushes.

#include "model/CardState.h"

#include <QWidget>

#include <functional>

namespace quillpane {

struct CardViewCallbacks
{
    std::function<void()> onRefresh;
    std::function<void()> onDelete;
    // Each of these may be empty: the control that calls it is then left out.
    std::function<void()> onEdit;
    std::function<void()> onToggleMenuBar;
    std::function<void()> onHide;
};

class CardView : public QWidget
{
    Q_OBJECT

public:
    explicit CardView(const CardState &state, CardViewCallbacks callbacks, QWidget *parent = nullptr);
    ~CardView() override;

    // Updates the tile in place.
    void setCardState(const CardState &state);
    const CardState &cardState() const { return m_state; }

    // The keyboard selection's outline.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

private:
    struct Parts;

    CardState m_state;
    CardViewCallbacks m_callbacks;
    bool m_selected = false;
    Parts *m_parts = nullptr;
};

} // namespace quillpane
