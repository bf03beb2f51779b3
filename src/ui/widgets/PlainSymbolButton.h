#pragma once

// A borderless button that is only its symbol, in an adaptive colour, at a given opacity. Its
// tooltip is also its accessible name, which a symbol cannot give.

#include "ui/style/CardColors.h"

#include <QAbstractButton>

#include <string>

namespace quillpane {

class PlainSymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    PlainSymbolButton(std::string symbol, int pixels, AdaptiveColor color, QWidget *parent = nullptr);

    const std::string &symbol() const { return m_symbol; }
    const AdaptiveColor &color() const { return m_color; }
    void setSymbol(std::string symbol, AdaptiveColor color);
    void setSymbolOpacity(double opacity);
    double symbolOpacity() const { return m_opacity; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::string m_symbol;
    int m_pixels;
    AdaptiveColor m_color;
    double m_opacity = 1.0;
};

} // namespace quillpane
