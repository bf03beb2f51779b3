#pragma once

// A map item: a header with the title and the number of markers, a map we paint ourselves
// (Web Mercator, a neutral ground with a graticule, one round pin per marker with its label)
// that is framed around every marker when it comes on screen and then follows drags and
// Ctrl+wheel (the plain wheel once clicked), and an optional footnote. Without markers an
// empty state shows instead. What shows is worked out by mapModel; the camera is the view's
// own and survives pushes.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemHeaderRow.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace quillpane {

class CapsuleBadge;
class ItemEmptyState;

// The part of the world in view: a centre and spans in degrees.
struct MapRegion
{
    double latitude = 0;
    double longitude = 0;
    double latitudeSpan = 0;
    double longitudeSpan = 0;
    bool operator==(const MapRegion &) const = default;
};

struct MapPin
{
    double latitude = 0;
    double longitude = 0;
    std::string label; // its first kMapLabelCharacters characters
    std::string symbol; // "mappin" unless the marker names one
    AdaptiveColor color;
    bool operator==(const MapPin &) const = default;
};

struct MapModel
{
    ItemLead lead;
    std::string title;
    std::vector<MapPin> pins;
    std::string countText; // "1 marker", "2 markers"; "1000+ markers" when cut to the bounds
    std::optional<std::string> subtitle;
    bool operator==(const MapModel &) const = default;
};

MapModel mapModel(const CardData &card);

// The region around every pin: the centre of their ranges and 1.4 times the ranges, at least
// 0.01 degrees; kept within 180 by 360 degrees and latitudes Web Mercator can draw.
MapRegion fittedRegion(const std::vector<MapPin> &pins);
// Where a place lies in a viewport of `size` that shows `region` whole (Web Mercator).
QPointF mapPoint(double latitude, double longitude, const MapRegion &region, QSizeF size);

// The most labels a map draws, and the most characters of one it lays out.
inline constexpr std::size_t kMaxMapLabels = 40;
inline constexpr int kMapLabelCharacters = 64;
// Which of the label boxes are drawn: only where a label can be read. In pin order, a box is
// taken when it lies within `frame` and overlaps none taken before it, up to `maxLabels`; an
// empty box (a pin without a label) is never taken.
std::vector<std::size_t> readableLabels(const std::vector<QRectF> &boxes, const QRectF &frame,
                                        std::size_t maxLabels = kMaxMapLabels);

// The map itself: painted, dragged and zoomed.
class MapCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit MapCanvas(QWidget *parent = nullptr);

    void setPins(std::vector<MapPin> pins);
    const std::vector<MapPin> &pins() const { return m_pins; }
    // The camera: none until the canvas has been shown with pins (the automatic framing).
    const std::optional<MapRegion> &region() const { return m_region; }
    // What is drawn: the camera, else the framing of the pins.
    MapRegion shownRegion() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::vector<MapPin> m_pins;
    // Clicked since the pointer came over it: the plain wheel zooms (Ctrl+wheel always does).
    bool m_engaged = false;
    std::optional<MapRegion> m_region;
    std::optional<QPointF> m_dragFrom;
};

class MapCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit MapCardItemView(QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const MapModel &model() const { return m_model; }

    ItemHeaderRow *header() const { return m_header; }
    CapsuleBadge *countBadge() const { return m_count; }
    MapCanvas *canvas() const { return m_canvas; }
    ItemEmptyState *emptyState() const { return m_empty; }
    QLabel *footnote() const { return m_footnote; }

private:
    MapModel m_model;
    ItemHeaderRow *m_header;
    CapsuleBadge *m_count;
    MapCanvas *m_canvas;
    ItemEmptyState *m_empty;
    QLabel *m_footnote;
};

} // namespace quillpane
