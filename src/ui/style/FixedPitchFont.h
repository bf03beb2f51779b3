#pragma once

// The face for code and plain-text values. The desktop's fixed-width font comes first; where
// the name it resolves to is not fixed-pitch (a font set without a monospace alias, or one
// whose alias points at a proportional face), an installed fixed-pitch family is used.

#include <QFont>

namespace quillpane {

QFont fixedPitchFont(int pixels, QFont::Weight weight);

} // namespace quillpane
