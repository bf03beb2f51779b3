#pragma once

// A catalogue symbol centred in a fixed square, in an adaptive colour: the plain symbol images
// of the smaller views.

#include "ui/style/CardColors.h"

#include <QWidget>

#include <string>

namespace quillpane {

class SymbolView : public QWidget
{
    Q_OBJECT
public:
    // `pixels`: the symbol's side; the square is that size unless `frame` is larger.
    SymbolView(std::string symbol, int pixels, AdaptiveColor color, QWidget *parent = nullptr, int frame = 0);

    void setSymbol(std::string symbol);
    void setColor(AdaptiveColor color);
    const std::string &symbol() const { return m_symbol; }
    const AdaptiveColor &color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string m_symbol;
    int m_pixels;
    AdaptiveColor m_color;
};

} // namespace quillpane
