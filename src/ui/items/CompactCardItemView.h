#pragma once

// One cell of a card's item grid: the item's symbol, its title and a short form of its value
// centred one above the other in a tile 110 high. A gauge shows as a small ring open at the
// bottom. What a cell shows is worked out by compactCellModel; the widgets only paint it.

#include "model/GaugeData.h"
#include "ui/style/CardColors.h"
#include "ui/items/CardItemView.h"

#include <QFont>
#include <QString>

#include <optional>
#include <string>

namespace quillpane {

class CellSymbolView;
class CellTextLabel;
class CellNumberView;

// A stretch of a ring's length: 0 is the circle's rightmost point and the length runs
// clockwise round to 1.
struct RingTrim
{
    double from = 0;
    double to = 0;
    bool operator==(const RingTrim &) const = default;
};

// An arc in QPainter's terms (degrees, 0 at three o'clock, counter-clockwise positive).
struct RingArc
{
    double startDegrees = 0;
    double sweepDegrees = 0;
    bool operator==(const RingArc &) const = default;
};

// A small ring gauge: a 252-degree track with its gap at the bottom, the value's arc over it
// and the value's text in the middle. It has no level colours: the arc keeps its one colour.
class CompactGaugeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kTrackFrom = 0.15;
    static constexpr double kTrackTo = 0.85;

    // (value - low) / span with low = min or 0 and span = (max or 100) - low; not clamped.
    // None when the span is not above 0.
    static std::optional<double> fraction(const GaugeData &data);
    // The value's arc: from the track's start to 0.15 + 0.7 x fraction, cut at the end of the
    // circle (1). A value past the maximum runs beyond the track; one at or below the
    // minimum, or an empty span, leaves the arc empty (to <= from).
    static RingTrim valueTrim(const GaugeData &data);
    // "72GB" with a unit (the value without decimals, then the unit); else the fraction as a
    // whole percentage, "0%" for an empty span.
    static std::string valueText(const GaugeData &data);
    // The trim drawn on the ring turned a quarter clockwise; none when the trim is empty.
    static std::optional<RingArc> arcFor(RingTrim trim);
    // The widest the centre text may be.
    static double maxTextWidth(double diameter, double lineWidth) { return diameter - 2 * lineWidth - 8; }

    CompactGaugeView(double lineWidth, double diameter, QWidget *parent = nullptr);

    void setGauge(const GaugeData &data, const AdaptiveColor &color);
    const GaugeData &gauge() const { return m_data; }
    const AdaptiveColor &color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_lineWidth;
    double m_diameter;
    GaugeData m_data;
    AdaptiveColor m_color;
};

// What a grid cell shows of its item.
struct CompactCellModel
{
    enum class Symbol { none, symbol, emoji };
    enum class Value { none, text, number, gauge, metricDelta, status, message };

    Symbol symbolKind = Symbol::none;
    std::string symbol; // the symbol's name or the emoji
    AdaptiveColor symbolColor;

    std::string title;

    Value valueKind = Value::none;
    // The text, number, message or status text; the current value of a metric delta.
    std::string valueText;
    // Its colour; the gauge's arc colour for a gauge.
    AdaptiveColor valueColor;
    // The status symbol, or the change's arrow of a metric delta.
    std::string valueSymbol;
    GaugeData gauge;
    // A metric delta's change: its magnitude's text and its colour (green/red, or swapped).
    std::string changeText;
    AdaptiveColor changeColor;

    bool operator==(const CompactCellModel &) const = default;
};

// A one-line text within `width`: the font shrinks in whole pixels down to `minimumScale` of
// its size until the text fits; past that the text is cut at its end with an ellipsis.
struct FittedLine
{
    QFont font;
    QString text;
    bool elided = false;
};
FittedLine fitOneLine(const QString &text, QFont font, int width, double minimumScale);

// `numberText` is the item's formatted value, used when the value is a number.
CompactCellModel compactCellModel(const CardData &card, const std::string &numberText);
// Same, with the item's own formattedValue().
CompactCellModel compactCellModel(const CardData &card);

class CompactCardItemView : public CardItemView
{
    Q_OBJECT

public:
    static constexpr int kHeight = 110;
    // How far a number may shrink before it is cut short.
    static constexpr double kNumberMinimumScale = 0.6;

    explicit CompactCardItemView(QWidget *parent = nullptr);
    explicit CompactCardItemView(const CardData &card, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const CompactCellModel &model() const { return m_model; }
    // Cells share a grid row evenly, whatever their texts: long texts are cut, never widen one.
    QSize sizeHint() const override { return { kHeight, kHeight }; }
    // Flexible, the cell asks for its usual height but gives it up, down to what its content
    // needs, where the surface has less room (a desktop panel's default size).
    void setFlexibleHeight(bool flexible);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyModel();
    void applyColors();

    CompactCellModel m_model;
    CellSymbolView *m_symbol = nullptr;
    CellTextLabel *m_emoji = nullptr;
    CellTextLabel *m_title = nullptr;
    CellTextLabel *m_text = nullptr;
    CellNumberView *m_number = nullptr;
    CompactGaugeView *m_gauge = nullptr;
    QWidget *m_delta = nullptr;
    CellTextLabel *m_deltaCurrent = nullptr;
    CellSymbolView *m_deltaSymbol = nullptr;
    CellTextLabel *m_deltaChange = nullptr;
    QWidget *m_status = nullptr;
    CellSymbolView *m_statusSymbol = nullptr;
    CellTextLabel *m_statusText = nullptr;
    CellTextLabel *m_message = nullptr;
};

} // namespace quillpane
