#pragma once

// The frame the export and import sheets share: a centred 350-wide column, its headline title,
// and the tinted warning box.

#include "ui/style/CardColors.h"

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace quillpane::exportImportSheet {

// Window-modal, 350 wide, 24 of padding, 20 between parts; returns the column.
QVBoxLayout *frame(QDialog &sheet, const QString &title);
// The warning symbol in `tint` and the caption text, on `tint` at 10 %.
QWidget *warningBox(SystemColor tint, const QString &text, QWidget *parent);

} // namespace quillpane::exportImportSheet
