#pragma once

#include <QScrollArea>

namespace quillpane {

// A vertical scroll area without frame or fill of its own, with the program's thin scroll bar:
// the panel's shape shows through it. No style sheet clears it: a widget under a style sheet
// takes the application's palette instead of its panel's, and so loses the panel's theme.
class ClearScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ClearScrollArea(QWidget *parent = nullptr);

    // QScrollArea::setWidget, leaving the content unfilled.
    void setContent(QWidget *content);
};

} // namespace quillpane
