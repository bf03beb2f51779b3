#pragma once

// The placeholder an item view shows in place of its content: a symbol over a short text,
// centred on a rounded box ("No code", "No items", "No image", the image's error box).

#include "ui/style/CardColors.h"

#include <QWidget>

#include <string>

namespace quillpane {

struct EmptyStateLook
{
    std::string symbol;
    int symbolPixels = 20;
    QFont::Weight symbolWeight = QFont::Light;
    AdaptiveColor symbolTone = systemColor(SystemColor::tertiary);
    double symbolOpacity = 1.0;
    int textPixels = 11;
    AdaptiveColor textTone = systemColor(SystemColor::tertiary);
    int spacing = 4;
    AdaptiveColor fillTone = systemColor(SystemColor::primary);
    double fillOpacity = 0.05;
    int radius = 8;
    // The box's height; 0: the column's own height plus `verticalPadding` above and below.
    int height = 0;
    int verticalPadding = 16;
    // The box's width; 0: as wide as offered.
    int width = 0;
};

class ItemEmptyState : public QWidget
{
    Q_OBJECT
public:
    ItemEmptyState(const EmptyStateLook &look, std::string text, QWidget *parent = nullptr);

    void setText(std::string text);
    const std::string &text() const { return m_text; }
    const EmptyStateLook &look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int columnHeight() const;

    EmptyStateLook m_look;
    std::string m_text;
};

} // namespace quillpane
