/*
 * Turns a card's markers into a MapModel and paints them on a hand-drawn Web Mercator map with a
 * graticule, round pins and labels that do not overlap. mapModel builds the pins and the count
 * text, and MapCardItemView::setCard hands the pins to MapCanvas. The canvas keeps an optional
 * camera region: it stays empty until the canvas is shown with pins, each such show sets it to
 * fittedRegion, and drags and zooms then move it. shownRegion falls back to the framing while
 * there is no camera, so painting works before the first show. Painting, the graticule, dragging
 * and zooming all go through scaleOf, mercatorY and mapPoint, so they agree on where a place lies.
 */
#include "ui/items/MapCardItemView.h"

#include "model/MapData.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/WrappingLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <cmath>
#include <numbers>

namespace quillpane {

namespace {

// Web Mercator draws latitudes up to this; beyond, the plane runs to infinity.
constexpr double kMaxLatitude = 85.05;
// The smallest span fittedRegion gives: a lone pin, or pins all at one place, would otherwise have
// a zero span and an unbounded scale.
constexpr double kMinSpan = 0.01;
constexpr int kPinDiameter = 28;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Latitude is clamped first so the tangent stays finite near the poles; the equator gives
// log(tan(pi/4)) = 0.
double mercatorY(double latitude)
{
    const double phi = radians(std::clamp(latitude, -kMaxLatitude, kMaxLatitude));
    return std::log(std::tan(std::numbers::pi / 4 + phi / 2));
}

// Inverse of mercatorY, back to degrees: a Mercator height of 0 gives latitude 0.
double latitudeOf(double mercator)
{
    return (2 * std::atan(std::exp(mercator)) - std::numbers::pi / 2) * 180.0 / std::numbers::pi;
}

// Spans stay positive, so scaleOf never divides by zero, and no larger than the whole globe; the
// centre latitude stays where Mercator is finite. The centre longitude is left as it is.
MapRegion clamped(MapRegion region)
{
    region.latitudeSpan = std::clamp(region.latitudeSpan, 0.0001, 180.0);
    region.longitudeSpan = std::clamp(region.longitudeSpan, 0.0001, 360.0);
    region.latitude = std::clamp(region.latitude, -kMaxLatitude, kMaxLatitude);
    return region;
}

// Pixels per radian of longitude (and of Mercator height) showing `region` whole in `size`.
double scaleOf(const MapRegion &region, QSizeF size)
{
    // The smaller of the two ratios is taken so both spans fit. For example, 1 radian of longitude
    // in 300 px gives 300, and 0.5 of Mercator height in 180 px gives 360, so the scale is 300.
    const double width = radians(region.longitudeSpan);
    const double height = mercatorY(region.latitude + region.latitudeSpan / 2) -
        mercatorY(region.latitude - region.latitudeSpan / 2);
    return std::min(size.width() / std::max(width, 1e-9), size.height() / std::max(height, 1e-9));
}

EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "map";
    look.symbolPixels = 28;
    look.textPixels = 12;
    look.spacing = 8;
    look.radius = 12;
    look.height = 120;
    return look;
}

CapsuleLook countLook()
{
    CapsuleLook look;
    look.weight = QFont::Medium;
    look.horizontalPadding = 8;
    look.verticalPadding = 3;
    return look;
}

// Room around a pin's disc for its shadow.
constexpr int kPinMargin = 3;

// One pin: its shadow, its disc and its symbol, with kPinMargin around the disc.
QPixmap pinImage(const QColor &color, const std::string &symbol, double pixelRatio)
{
    // 28 px disc plus 3 px each side gives a 34 px square; it is sized in device pixels so pins
    // stay sharp on high-density screens.
    const int side = kPinDiameter + 2 * kPinMargin;
    QPixmap pixmap(QSize(side, side) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(kPinMargin, kPinMargin, kPinDiameter, kPinDiameter);
    painter.setPen(Qt::NoPen);
    // Two translucent discs, shifted down one pixel and slightly larger than the pin, make a soft
    // shadow below it.
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawEllipse(disc.translated(0, 1).adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.drawEllipse(disc.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(color);
    painter.drawEllipse(disc);
    const QPointF centre = disc.center();
    SymbolCatalog::paint(painter, QRectF(centre.x() - 7, centre.y() - 7, 14, 14), symbol, Qt::white);
    return pixmap;
}

// A step between graticule lines that draws a few of them across `span` degrees.
double graticuleStep(double span)
{
    // Picks the first step that gives at most 8 lines across the span. A 37 degree span skips 2
    // (18.5 lines) and takes 5 (7.4 lines); spans over 240 degrees fall through to 45.
    for (double step :
         { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0 })
        if (span / step <= 8)
            return step;
    return 45.0;
}

} // namespace

MapModel mapModel(const CardData &card)
{
    MapModel model;
    // The lead takes the item's icon colour, falling back to blue.
    model.lead = itemLead(card, colorFromString(card.iconColor).value_or(systemColor(SystemColor::blue)));
    model.title = card.title;
    model.subtitle = card.subtitle;
    const auto itemColor = colorFromString(card.color);
    // Any other value type leaves pins empty, which gives "0 markers" and the empty state.
    if (const auto *map = card.value.getIf<CardValueType::map>()) {
        model.pins.reserve(map->markers.size());
        // Each pin's colour falls back to the item's colour, then to red; the symbol falls back to
        // "mappin".
        for (const MapMarker &marker : map->markers)
            model.pins.push_back({ marker.lat, marker.lng,
                                   marker.label ? DisplayText::bounded(*marker.label, kMapLabelCharacters, 1)
                                                      .toStdString()
                                                : std::string(),
                                   marker.icon.value_or("mappin"),
                                   colorFromString(marker.color)
                                       .value_or(itemColor.value_or(systemColor(SystemColor::red))) });
    }
    // Singular only for exactly one marker, so zero reads "0 markers".
    const std::size_t count = model.pins.size();
    // A cut map holds its first markers only: the count says there were more.
    if (card.valueCut)
        model.countText = std::to_string(count) + "+ markers";
    else
        model.countText = std::to_string(count) + (count == 1 ? " marker" : " markers");
    return model;
}

MapRegion fittedRegion(const std::vector<MapPin> &pins)
{
    // A zero region; setCard hides the canvas when there are no pins.
    if (pins.empty())
        return {};
    auto [minLat, maxLat] = std::pair { pins[0].latitude, pins[0].latitude };
    auto [minLng, maxLng] = std::pair { pins[0].longitude, pins[0].longitude };
    for (const MapPin &pin : pins) {
        minLat = std::min(minLat, pin.latitude);
        maxLat = std::max(maxLat, pin.latitude);
        minLng = std::min(minLng, pin.longitude);
        maxLng = std::max(maxLng, pin.longitude);
    }
    // The centre is the plain average of the ranges in degrees, and the spans get 40% of margin.
    // Pins at latitudes 10 and 20 give centre 15 and span 14.
    MapRegion region { (minLat + maxLat) / 2, (minLng + maxLng) / 2, (maxLat - minLat) * 1.4,
                       (maxLng - minLng) * 1.4 };
    if (region.latitudeSpan <= kMinSpan)
        region.latitudeSpan = kMinSpan;
    if (region.longitudeSpan <= kMinSpan)
        region.longitudeSpan = kMinSpan;
    return clamped(region);
}

// The region's centre lands at the middle of `size`. The y offset is subtracted because screen y
// grows downward while latitude grows north.
QPointF mapPoint(double latitude, double longitude, const MapRegion &region, QSizeF size)
{
    const double scale = scaleOf(region, size);
    return { size.width() / 2 + radians(longitude - region.longitude) * scale,
             size.height() / 2 - (mercatorY(latitude) - mercatorY(region.latitude)) * scale };
}

// Greedy in pin order, so earlier pins win a contested place and later overlapping labels are
// dropped.
std::vector<std::size_t> readableLabels(const std::vector<QRectF> &boxes, const QRectF &frame, std::size_t maxLabels)
{
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < boxes.size() && taken.size() < maxLabels; ++i) {
        const QRectF &box = boxes[i];
        if (box.isEmpty() || !frame.contains(box))
            continue;
        if (std::none_of(taken.begin(), taken.end(), [&](std::size_t j) { return boxes[j].intersects(box); }))
            taken.push_back(i);
    }
    return taken;
}

// --- MapCanvas

MapCanvas::MapCanvas(QWidget *parent)
    : QWidget(parent)
{
    // Fixed 180 px tall, while the width follows the column.
    setFixedHeight(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
}

void MapCanvas::setPins(std::vector<MapPin> pins)
{
    // Equal pins return early, so setCard with an unchanged card does not repaint.
    if (pins == m_pins)
        return;
    // The camera stays where it is; only a new showing frames the pins again.
    m_pins = std::move(pins);
    update();
}

MapRegion MapCanvas::shownRegion() const
{
    return m_region.value_or(fittedRegion(m_pins));
}

void MapCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every show with pins replaces the camera with the framing, so a pan or zoom lasts only until
    // the canvas is hidden and shown again.
    if (!m_pins.empty())
        m_region = fittedRegion(m_pins);
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 12, 12);
    // Clipping to the rounded shape keeps the ground, lines and pins inside the corners.
    painter.setClipPath(shape);

    const bool dark = effectiveColorScheme(*this) == ColorScheme::dark;
    painter.fillRect(frame, dark ? QColor(44, 46, 50) : QColor(235, 233, 228));
    const MapRegion region = shownRegion();
    const QSizeF size = frame.size();

    // The graticule: meridians and parallels at a round step.
    const double scale = scaleOf(region, size);
    // Half the visible longitude in degrees: at a width of 300 and a scale of 300 it is 0.5
    // radian, about 28.6 degrees.
    const double halfLng = size.width() / 2 / scale * 180.0 / std::numbers::pi;
    // The top and bottom edges are found by moving half the height in Mercator units and
    // converting back, since latitude is not linear on screen.
    const double topLat = latitudeOf(mercatorY(region.latitude) + size.height() / 2 / scale);
    const double bottomLat = latitudeOf(mercatorY(region.latitude) - size.height() / 2 / scale);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 22), 1));
    const double lngStep = graticuleStep(2 * halfLng);
    // Starts at the multiple of the step at or before the left edge, so lines fall on round
    // values; a left edge at -12.3 with step 5 starts at -15.
    for (double lng = std::floor((region.longitude - halfLng) / lngStep) * lngStep;
         lng <= region.longitude + halfLng; lng += lngStep) {
        const double x = mapPoint(region.latitude, lng, region, size).x();
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    const double latStep = graticuleStep(topLat - bottomLat);
    for (double lat = std::floor(bottomLat / latStep) * latStep; lat <= topLat; lat += latStep) {
        const double y = mapPoint(lat, region.longitude, region, size).y();
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }

    // Pins in list order, later ones over earlier ones, each centred on its place; only those
    // in view are drawn.
    const QFont labelFont = pixelFont(11, QFont::DemiBold);
    const QFontMetrics metrics(labelFont);
    std::vector<std::size_t> shown;
    std::vector<QRectF> labelBoxes;
    // Cache of pin images keyed by colour and symbol, rebuilt on every paint.
    std::map<std::pair<QRgb, std::string>, QPixmap> pinLooks;
    for (std::size_t i = 0; i < m_pins.size(); ++i) {
        const MapPin &pin = m_pins[i];
        const QPointF at = mapPoint(pin.latitude, pin.longitude, region, size);
        const QRectF disc(at.x() - kPinDiameter / 2.0, at.y() - kPinDiameter / 2.0, kPinDiameter,
                          kPinDiameter);
        // Only discs wholly outside the frame are skipped; partly visible pins are drawn and
        // clipped.
        if (!disc.intersects(frame))
            continue;
        // Maps each label box index back to its pin, since labelBoxes holds one entry per drawn
        // pin only.
        shown.push_back(i);
        // Where the label would go, its width estimated: it is measured only when drawn.
        const double width = std::min<double>(160, double(pin.label.size()) * metrics.averageCharWidth());
        // An empty box stands for a pin without a label, so readableLabels skips it while the
        // indices stay aligned with `shown`.
        labelBoxes.push_back(pin.label.empty()
                                 ? QRectF()
                                 : QRectF(at.x() - width / 2, disc.bottom() + 2, width, metrics.height()));
        // Each look of pin is drawn once and then copied: a thousand pins paint in a few
        // milliseconds.
        const QColor color = resolvedColor(pin.color, *this);
        auto [look, added] = pinLooks.try_emplace({ color.rgba(), pin.symbol });
        if (added)
            look->second = pinImage(color, pin.symbol, devicePixelRatioF());
        // Offset by the margin because the image includes the shadow around the disc.
        painter.drawPixmap(disc.topLeft() - QPointF(kPinMargin, kPinMargin), look->second);
    }
    // Labels over the pins, only where they can be read.
    painter.setFont(labelFont);
    for (const std::size_t k : readableLabels(labelBoxes, frame)) {
        const QRectF &box = labelBoxes[k];
        // Elided to the same 160 px that caps the estimated width.
        const QString label =
            metrics.elidedText(QString::fromStdString(m_pins[shown[k]].label), Qt::ElideRight, 160);
        // A halo keeps the label legible on any ground.
        QPainterPath text;
        // Centred using the measured advance, not the estimate used for the overlap test.
        const double x = box.center().x() - metrics.horizontalAdvance(label) / 2.0;
        text.addText(QPointF(x, box.top() + metrics.ascent()), labelFont, label);
        // A 3 px stroke in a contrasting colour is drawn first, then the fill over it.
        painter.setPen(QPen(dark ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 200), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolvedColor(systemColor(SystemColor::primary), *this));
        painter.drawPath(text);
    }

    // The border is drawn without the clip so its antialiased edge is not cut off.
    painter.setClipping(false);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    painter.setPen(QPen(withAlpha(primary, 0.08 / primary.alphaF()), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px line on pixel centres, keeping it crisp.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    // Any button engages the plain wheel; only the left button starts a drag.
    m_engaged = true;
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Moves only between a left press and a release.
    if (!m_dragFrom)
        return;
    // The ground follows the pointer.
    MapRegion region = shownRegion();
    const double scale = scaleOf(region, size());
    const QPointF delta = event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    // Dragging right moves the view west: 30 px at a scale of 300 is 0.1 radian, about 5.7
    // degrees.
    region.longitude -= delta.x() / scale * 180.0 / std::numbers::pi;
    // Dragging down moves the centre north, measured in Mercator units so the ground under the
    // pointer stays under it.
    region.latitude = latitudeOf(mercatorY(region.latitude) + delta.y() / scale);
    m_region = clamped(region);
    update();
    event->accept();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of any button ends the drag.
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
    event->accept();
}

void MapCanvas::leaveEvent(QEvent *event)
{
    // Leaving or hiding disengages, so the plain wheel scrolls the list again until the next
    // click.
    m_engaged = false;
    QWidget::leaveEvent(event);
}

void MapCanvas::hideEvent(QHideEvent *event)
{
    m_engaged = false;
    QWidget::hideEvent(event);
}

void MapCanvas::wheelEvent(QWheelEvent *event)
{
    // A map inside a scrolling list must not catch the wheel: unless Ctrl is held or the map
    // was clicked, the wheel goes on to the list.
    if (!m_engaged && !(event->modifiers() & Qt::ControlModifier)) {
        // Ignoring the event lets it pass to the enclosing scroll area.
        event->ignore();
        return;
    }
    // Only the vertical delta zooms; a purely horizontal wheel changes nothing.
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // One notch (120) zooms in or out by a fifth.
    const double factor = std::pow(0.8, steps / 120.0);
    MapRegion region = shownRegion();
    region.latitudeSpan *= factor;
    region.longitudeSpan *= factor;
    // Clamping keeps the spans between 0.0001 degrees and the whole globe.
    m_region = clamped(region);
    update();
    event->accept();
}

// --- MapCardItemView

MapCardItemView::MapCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_header(new ItemHeaderRow(this))
    , m_count(new CapsuleBadge(countLook()))
    , m_canvas(new MapCanvas(this))
    , m_empty(new ItemEmptyState(emptyLook(), "No markers", this))
    , m_footnote(new WrappingLabel(11, QFont::Medium, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    m_header->addTrailing(m_count);
    column->addWidget(m_header);
    column->addWidget(m_canvas);
    column->addWidget(m_empty);
    setLabelTone(m_footnote, systemColor(SystemColor::secondary));
    column->addWidget(m_footnote);
    // Starts from an empty card, so the empty state shows until a card arrives.
    setCard({});
}

void MapCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = mapModel(card);
    m_header->setVisible(!m_model.title.empty());
    m_header->setLead(m_model.lead);
    m_header->setTitle(m_model.title);
    m_count->setVisible(!m_model.pins.empty());
    m_count->setText(m_model.countText);
    // Pins are set before visibility changes, so a show caused by setVisible frames the new pins.
    // A canvas that is already visible keeps its camera.
    m_canvas->setPins(m_model.pins);
    m_canvas->setVisible(!m_model.pins.empty());
    m_empty->setVisible(m_model.pins.empty());
    m_footnote->setVisible(m_model.subtitle.has_value());
    m_footnote->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
}

} // namespace quillpane
