#pragma once

// A label's text colour that follows the appearance: set once, kept through every switch
// between light and dark.

#include "ui/style/CardColors.h"

class QLabel;

namespace quillpane {

// Paints the label's text in `tone` (at `opacity` of it), now and after each palette change.
void setLabelTone(QLabel *label, const AdaptiveColor &tone, double opacity = 1.0);

} // namespace quillpane
