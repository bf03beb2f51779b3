/*
 * A 26-pixel round button that paints a symbol blending from the secondary colour to the tint,
 * over a tinted circle of up to 15 % of the tint's alpha, as a hover progress moves between 0 and
 * 1. Two QVariantAnimations hold the motion: one eases m_hoverProgress on enter and leave, the
 * other drives m_rotation, looping a full turn while loading and settling back to rest when
 * loading ends. Each slot just stores the value and repaints. A click runs the stored action if
 * there is one, and with no tooltip set the button shows one derived from its symbol.
 */
#include "ui/widgets/ModernIconButton.h"

#include "ui/style/SymbolCatalog.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

namespace quillpane {

namespace {

constexpr int kSymbolPixels = 11;
constexpr int kHoverMs = 150;
constexpr int kSpinMs = 800;
constexpr int kSettleMs = 350;

// Linear blend of every channel, alpha included, in floating point: t 0 gives `from`, t 1 gives
// `to`, 0.5 the midpoint of each channel.
QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto lerp = [t](float a, float b) {
        return a + (b - a) * float(t);
    };
    QColor c;
    c.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
              lerp(from.alphaF(), to.alphaF()));
    return c;
}

} // namespace

QString iconButtonToolTip(std::string_view symbol)
{
    // Every symbol other than "trash", an empty one included, maps to the refresh text.
    return symbol == "trash" ? QStringLiteral("Delete card") : QStringLiteral("Refresh data");
}

ModernIconButton::ModernIconButton(std::string symbol, const AdaptiveColor &tint, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
    , m_hoverAnimation(new QVariantAnimation(this))
    , m_spin(new QVariantAnimation(this))
{
    // WA_Hover makes Qt repaint on entering and leaving; the size is fixed at sizeHint's 26 by 26.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());

    m_hoverAnimation->setDuration(kHoverMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toDouble();
        update();
    });

    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_rotation = value.toDouble();
        update();
    });

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_action)
            return;
        // Run a copy: the action may delete this button (a tile rebuilding its toolbar), and
        // the callable must outlive the call.
        const std::function<void()> action = m_action;
        action();
    });
}

ModernIconButton::ModernIconButton(std::string symbol, const AdaptiveColor &tint,
                                   std::function<void()> action, QWidget *parent)
    : ModernIconButton(std::move(symbol), tint, parent)
{
    // The clicked handler reads m_action at click time, so setting it after the delegated
    // constructor is enough.
    m_action = std::move(action);
}

ModernIconButton::~ModernIconButton() = default;

void ModernIconButton::setSymbol(std::string symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = std::move(symbol);
    update();
}

void ModernIconButton::setTint(const AdaptiveColor &tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void ModernIconButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    // Stopping first lets either branch reconfigure the same animation from the current angle, so
    // the symbol never jumps.
    m_spin->stop();
    if (loading) {
        // A steady spin from wherever the symbol stands, a full turn every 0.8 s.
        m_spin->setStartValue(m_rotation);
        m_spin->setEndValue(m_rotation + 360.0);
        m_spin->setDuration(kSpinMs);
        m_spin->setEasingCurve(QEasingCurve::Linear);
        // A loop count of -1 repeats without end; each loop runs from the same start to one turn
        // past it.
        m_spin->setLoopCount(-1);
    } else {
        // Back to rest by the shorter way round.
        const double angle = std::fmod(m_rotation, 360.0);
        m_rotation = angle;
        m_spin->setStartValue(angle);
        // An angle of 270 settles forward to 360 and one of 90 back to 0; 360 and 0 draw alike.
        m_spin->setEndValue(angle > 180.0 ? 360.0 : 0.0);
        m_spin->setDuration(kSettleMs);
        m_spin->setEasingCurve(QEasingCurve::InOutCubic);
        m_spin->setLoopCount(1);
        // After the settle the angle snaps to exactly 0 unless loading was set again meanwhile;
        // the single-shot connection drops itself after firing once.
        connect(
            m_spin, &QVariantAnimation::finished, this,
            [this] {
                if (!m_loading)
                    m_rotation = 0;
                update();
            },
            Qt::SingleShotConnection);
    }
    m_spin->start();
}

QString ModernIconButton::effectiveToolTip() const
{
    return toolTip().isEmpty() ? iconButtonToolTip(m_symbol) : toolTip();
}

void ModernIconButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hoverAnimation->stop();
    // Starting from the current progress lets a reversal continue smoothly: leaving at 0.4
    // animates 0.4 down to 0 over the full 150 ms.
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(hovering ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void ModernIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void ModernIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

bool ModernIconButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // Only when no tooltip is set does the button show its own text; returning true marks the
        // event handled, so the base class does not handle it too.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), effectiveToolTip(), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void ModernIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = resolvedColor(m_tint, *this);
    // A 26-pixel circle centred in the widget; at the fixed 26 by 26 size the offset is 0.
    const QRectF circle = QRectF(0, 0, 26, 26).translated((width() - 26) / 2.0, (height() - 26) / 2.0);
    if (m_hoverProgress > 0) {
        QColor fill = tint;
        // The fill's alpha scales with the tint's own alpha and with progress: an opaque tint at
        // full hover gives 0.15, at half hover 0.075.
        fill.setAlphaF(float(tint.alphaF() * 0.15 * m_hoverProgress));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
    }
    const QColor symbolColor =
        mix(resolvedColor(systemColor(SystemColor::secondary), *this), tint, m_hoverProgress);
    // Translating before rotating turns the symbol about the circle's centre, which is why its
    // rectangle is centred on the origin.
    painter.translate(circle.center());
    painter.rotate(m_rotation);
    const double side = kSymbolPixels;
    SymbolCatalog::paint(painter, QRectF(-side / 2, -side / 2, side, side), m_symbol, symbolColor);
}

} // namespace quillpane
