#pragma once

#include <QWidget>

namespace quillpane {

// A one-point line in the separator colour across the offered width.
class ChromeDivider : public QWidget
{
    Q_OBJECT
public:
    explicit ChromeDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillpane
