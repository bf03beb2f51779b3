/*
 * A plain-text QLabel that stores its adaptive tone and applies it through setLabelTone at
 * construction and again whenever setTone replaces it.
 */
#include "ui/widgets/ToneLabel.h"

#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

namespace quillpane {

ToneLabel::ToneLabel(const QString &text, AdaptiveColor tone, qreal points, QFont::Weight weight, QWidget *parent)
    : QLabel(parent)
    , m_tone(std::move(tone))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(scaledFont(points, weight));
    setLabelTone(this, m_tone);
}

void ToneLabel::setTone(AdaptiveColor tone)
{
    m_tone = std::move(tone);
    setLabelTone(this, m_tone);
}

} // namespace quillpane
