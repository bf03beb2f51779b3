#pragma once

// An avatar group item: an optional header with the title and the count of members online,
// then the members as a row of overlapping round avatars or, with names, as a grid of avatars
// over first names and roles; members past the display limit are summed up in a "+n" bubble.
// Avatars show the member's picture or initials on a colour gradient and a presence dot, grow
// under the pointer and name the member in a tooltip. What shows is worked out by
// avatarGroupModel; the widgets only paint it.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemViewServices.h"
#include "ui/style/CardColors.h"

#include <QImage>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QVariantAnimation;

namespace quillpane {

class CapsuleBadge;
class ItemHeaderRow;

struct AvatarSizes
{
    int avatar = 36;
    int font = 12;
    int dot = 10;
    bool operator==(const AvatarSizes &) const = default;
};

// "small" and "large" exactly; any other text, and none, is the medium class.
AvatarSizes avatarSizes(const std::optional<std::string> &size);

// The palette entry of a member without a colour: stable across runs (FNV-1a of the name).
int avatarPaletteIndex(const std::string &name);

struct AvatarModel
{
    std::string name;
    // The picture's address when the member's `avatar` forms a URL.
    std::optional<std::string> picture;
    std::string initials;
    AdaptiveColor color;
    // The presence dot's colour; none without a status or with presence dots off.
    std::optional<AdaptiveColor> presence;
    std::string tooltip;
    std::string firstName;
    std::optional<std::string> role;
    bool operator==(const AvatarModel &) const = default;
};

struct AvatarGroupModel
{
    // The header shows only for a title.
    std::string title;
    std::string onlineText; // "3 online"
    std::vector<AvatarModel> shown;
    long long hidden = 0; // the bubble shows for 1 or more
    bool showNames = false;
    AvatarSizes sizes;
    bool operator==(const AvatarGroupModel &) const = default;
};

AvatarGroupModel avatarGroupModel(const CardData &card);

// The members: a painted row or grid that follows the pointer over each avatar.
class AvatarStackView : public QWidget
{
    Q_OBJECT
public:
    AvatarStackView(ItemViewServices services, QWidget *parent = nullptr);

    void setModel(const AvatarGroupModel &model);
    const AvatarGroupModel &model() const { return m_model; }

    // Where each shown avatar's disc sits, and the bubble's (when shown).
    std::vector<QRectF> avatarRects() const;
    std::optional<QRectF> bubbleRect() const;
    // The avatar under the pointer, and each avatar's current scale.
    std::optional<std::size_t> hovered() const { return m_hovered; }
    double scaleOf(std::size_t index) const;
    // Whether a picture is shown for the member (it has loaded).
    bool showsPicture(std::size_t index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Layout
    {
        std::vector<QRectF> avatars;
        std::optional<QRectF> bubble;
        std::vector<QRectF> cells; // the grid's cells, for name lines
        int height = 0;
    };
    Layout layoutFor(int width) const;
    int rowCellHeight() const;
    void setHovered(std::optional<std::size_t> index);
    void loadPictures();
    void paintAvatar(QPainter &painter, std::size_t index, const QRectF &disc) const;

    ItemViewServices m_services;
    AvatarGroupModel m_model;
    std::optional<std::size_t> m_hovered;
    std::vector<double> m_scales;
    std::map<std::size_t, QVariantAnimation *> m_springs;
    std::map<std::string, QImage> m_pictures; // by address
    std::map<std::string, bool> m_asked;
    QVariantAnimation *m_spinner;
    double m_spin = 0;
};

class AvatarGroupCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit AvatarGroupCardItemView(ItemViewServices services = {}, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const AvatarGroupModel &model() const { return m_model; }

    ItemHeaderRow *header() const { return m_header; }
    CapsuleBadge *onlineBadge() const { return m_online; }
    AvatarStackView *stack() const { return m_stack; }

private:
    AvatarGroupModel m_model;
    ItemHeaderRow *m_header;
    CapsuleBadge *m_online;
    AvatarStackView *m_stack;
};

} // namespace quillpane
