#pragma once

#include <QScrollArea>

namespace quillpane {

// A vertical scroll area without frame or fill of its own: the panel's shape shows through it.
class ClearScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ClearScrollArea(QWidget *parent = nullptr);
};

} // namespace quillpane
