#include "ui/widgets/ToneLabel.h"

#include "ui/style/TextStyle.h"

#include <QEvent>

namespace quillpane {

ToneLabel::ToneLabel(const QString &text, AdaptiveColor tone, qreal points, QFont::Weight weight, QWidget *parent)
    : QLabel(parent)
    , m_tone(std::move(tone))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(scaledFont(points, weight));
    applyTone();
}

void ToneLabel::setTone(AdaptiveColor tone)
{
    m_tone = std::move(tone);
    applyTone();
}

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTone();
}

void ToneLabel::applyTone()
{
    const QColor color = resolvedColor(m_tone, *this);
    // Setting the colour changes the palette again; the second round finds it in place.
    if (palette().color(QPalette::WindowText) != color)
        setLabelColor(this, color);
}

} // namespace quillpane
