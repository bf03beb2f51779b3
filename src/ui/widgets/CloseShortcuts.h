#pragma once
// Esc and Ctrl+W close a window of the program, whatever window manager runs (or none).

class QWidget;

namespace quillpane {

void addCloseShortcuts(QWidget *window);

} // namespace quillpane
