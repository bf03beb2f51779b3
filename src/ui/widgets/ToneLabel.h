#pragma once

// Plain text in a kit font and an adaptive colour, which follows the window between light and
// dark. Text is never markup.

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

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    AdaptiveColor m_tone;
};

} // namespace quillpane
