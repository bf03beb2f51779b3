#pragma once

// One card in the settings window's card list: its source tile, name, source badge and detail,
// the cloud control of push cards, the interval or "Push" badge, and edit and delete buttons
// that show while the pointer is over the row. The row is a drag source (the card's id as
// text) and takes text drops; the list decides what a drop means.

#include "model/records/CardConfig.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace quillpane {

class GradientIconTile;
class ModernIconButton;
class PlainSymbolButton;
class SymbolView;

// The compact image of a card under the pointer while its row is dragged.
class CardConfigRowPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kShadowMargin = 12;

    explicit CardConfigRowPreview(const CardConfig &config, QWidget *parent = nullptr);
    QPixmap pixmap();
};

class CardConfigRow : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> edit;
        std::function<void()> remove;
        std::function<void()> toggleCloudSync; // empty: the control does nothing
        // The dropped text and whether the list took it.
        std::function<bool(const QString &text)> drop;
    };

    CardConfigRow(const CardConfig &config, bool cloudControl, Actions actions, QWidget *parent = nullptr);

    // Brings the row up to the card in place.
    void setConfig(const CardConfig &config, bool cloudControl);
    void setShowsDivider(bool shows);

    const CardConfig &config() const { return m_config; }
    bool isHovering() const { return m_hovering; }
    // True while its drag runs its own event loop: the row must then outlive the drag.
    bool isDragging() const { return m_dragging; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *detailLabel() const { return m_detail; }
    QLabel *sourceBadge() const { return m_sourceBadge; }
    QLabel *kindBadge() const { return m_kindText; }
    PlainSymbolButton *cloudButton() const { return m_cloud; }
    ModernIconButton *editButton() const { return m_edit; }
    ModernIconButton *deleteButton() const { return m_delete; }
    GradientIconTile *sourceTile() const { return m_tile; }

signals:
    void dragFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);
    void restyle();
    void startDrag();

    CardConfig m_config;
    Actions m_actions;
    bool m_hovering = false;
    bool m_divider = false;
    QPoint m_pressPos;
    bool m_pressing = false;
    bool m_dragging = false;
    bool m_built = false;
    bool m_cloudShown = false;
    GradientIconTile *m_tile;
    QLabel *m_name;
    QLabel *m_sourceBadge;
    QLabel *m_detail;
    PlainSymbolButton *m_cloud;
    QWidget *m_kind;
    SymbolView *m_kindSymbol;
    QLabel *m_kindText;
    ModernIconButton *m_edit;
    ModernIconButton *m_delete;
};

} // namespace quillpane
