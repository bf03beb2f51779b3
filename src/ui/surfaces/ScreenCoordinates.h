#pragma once

// The one conversion between the desktop's coordinates (PanelRect.h: origin at the primary
// screen's bottom-left corner, y up) and Qt's (origin at the top-left of the virtual desktop,
// y down). Stored panel frames keep the desktop's meaning.

#include "ui/surfaces/PanelRect.h"

#include <QRect>

#include <optional>

class QScreen;

namespace quillpane {

// `primary` is the primary screen's geometry in Qt's coordinates.
QRect toQtGeometry(const PanelRect &frame, const QRect &primary);
PanelRect fromQtGeometry(const QRect &geometry, const QRect &primary);
// A point, for the pointer.
PanelRect fromQtPoint(const QPoint &point, const QRect &primary);

// The primary screen's geometry; none without one.
std::optional<QRect> primaryGeometry();
// A screen's frame and available area in the desktop's coordinates.
PanelRect screenFrame(const QScreen &screen, const QRect &primary);
PanelRect screenAvailable(const QScreen &screen, const QRect &primary);

} // namespace quillpane
