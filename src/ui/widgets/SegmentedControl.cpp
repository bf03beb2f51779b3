/*
 * A row of Segment buttons inside a rounded track tinted with the primary colour at 6 % alpha.
 * Each segment is checkable and auto-exclusive among its siblings, so at most one is checked, and
 * the checked one draws a pill in the control-background colour with its title in the primary
 * colour. The control stores no index: currentIndex scans for the checked segment, setCurrentIndex
 * checks one or clears them all, and a click emits activated with the segment's position.
 */
#include "ui/widgets/SegmentedControl.h"

#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quillpane {

namespace {

// kInset pads the track and separates segments; the pill's corners use kRadius minus kInset so its
// curve runs parallel to the track's.
constexpr int kInset = 2;
constexpr qreal kRadius = 6;

class Segment : public QAbstractButton
{
    Q_OBJECT

public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        // Auto-exclusive buttons that share a parent act as one group; every segment has the
        // control as its parent.
        setAutoExclusive(true);
        setFont(scaledFont(12, QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // A symbol drawn before the title, in the title's colour; empty for none.
    void setSymbol(std::string symbol)
    {
        m_symbol = std::move(symbol);
        // A symbol changes the width the size hint asks for, so the layout is told to recompute.
        updateGeometry();
        update();
    }
    const std::string &symbol() const { return m_symbol; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // 20 pixels of horizontal padding plus the symbol's width, 8 of vertical: a 60-pixel title
        // with a symbol asks for 60 + 20 + 16 = 96.
        return { metrics.horizontalAdvance(text()) + 20 + symbolWidth(), metrics.height() + 8 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            // The half-pixel inset keeps the 0.5-wide outline within the widget's bounds.
            const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.08), 0.5));
            painter.setBrush(resolvedColor(systemColor(SystemColor::controlBackground), *this));
            painter.drawRoundedRect(pill, kRadius - kInset, kRadius - kInset);
        }
        const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
        painter.setPen(isChecked() ? primary : resolvedColor(systemColor(SystemColor::secondary), *this));
        // Set after the pill is drawn, so only the symbol and title fade on a disabled segment.
        if (!isEnabled())
            painter.setOpacity(0.5);
        painter.setFont(font());
        // Elided to the width less 8 pixels and the symbol, so a narrow segment ends its title in
        // an ellipsis.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8 - symbolWidth());
        if (m_symbol.empty()) {
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
            return;
        }
        // Symbol and title centred together.
        const int textWidth = fontMetrics().horizontalAdvance(shown);
        // A 100-wide segment with a 50-pixel title and a symbol (16 with its gap) gives left =
        // (100 - 50 - 16) / 2 = 17.
        const qreal left = (width() - textWidth - symbolWidth()) / 2.0;
        const qreal side = kSymbolPixels;
        SymbolCatalog::paint(painter, QRectF(left, (height() - side) / 2.0, side, side), m_symbol,
                             painter.pen().color());
        // The title starts right after the symbol's slot, which already includes the 4-pixel gap.
        painter.drawText(QRectF(left + symbolWidth(), 0, textWidth + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    static constexpr int kSymbolPixels = 12;
    static constexpr int kSymbolGap = 4;
    int symbolWidth() const { return m_symbol.empty() ? 0 : kSymbolPixels + kSymbolGap; }

    std::string m_symbol;
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kInset);
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles[i], this);
        // Each segment captures its own position; clicked follows a user click or key press but
        // not setChecked, so setCurrentIndex emits nothing.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { emit activated(i); });
        row->addWidget(segment);
        m_segments.push_back(segment);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedControl::setSymbols(const std::vector<std::string> &symbols)
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        static_cast<Segment *>(m_segments[i])->setSymbol(i < symbols.size() ? symbols[i] : std::string());
}

std::string SegmentedControl::symbol(int index) const
{
    const QAbstractButton *s = segment(index);
    return s ? static_cast<const Segment *>(s)->symbol() : std::string();
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    // Any index out of range, -1 included, gives null, which setCurrentIndex takes as the call to
    // clear.
    return index >= 0 && index < count() ? m_segments[std::size_t(index)] : nullptr;
}

int SegmentedControl::currentIndex() const
{
    for (int i = 0; i < count(); ++i)
        if (m_segments[std::size_t(i)]->isChecked())
            return i;
    return -1;
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (QAbstractButton *chosen = segment(index)) {
        chosen->setChecked(true);
        return;
    }
    // An auto-exclusive button refuses to be unchecked; lift that for the moment of clearing.
    for (QAbstractButton *s : m_segments) {
        if (!s->isChecked())
            continue;
        // Auto-exclusivity is restored at once so user clicks stay exclusive.
        s->setAutoExclusive(false);
        s->setChecked(false);
        s->setAutoExclusive(true);
    }
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The track is painted under the segments, which paint only the checked pill and their text.
    painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.06));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace quillpane

#include "SegmentedControl.moc"
