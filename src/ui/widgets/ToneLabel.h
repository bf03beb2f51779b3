#pragma once

// Plain text in a kit font and a tone that follows the window between light and dark
// (setLabelTone). Text is never markup.

#include "ui/style/CardColors.h"

#include <QLabel>

namespace quillpane {

class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    ToneLabel(const QString &text, AdaptiveColor tone, qreal points, QFont::Weight weight = QFont::Normal,
              QWidget *parent = nullptr);

    void setTone(AdaptiveColor tone);
    const AdaptiveColor &tone() const { return m_tone; }

private:
    AdaptiveColor m_tone;
};

} // namespace quillpane
