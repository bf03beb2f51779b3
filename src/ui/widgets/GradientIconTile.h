#pragma once

// A rounded square filled with a colour fading down to 70 %, a white symbol centred on it: the
// icon tiles of the sheets' headers and of the card list's rows.

#include "ui/style/CardColors.h"

#include <QWidget>

#include <string>

namespace quillpane {

class GradientIconTile : public QWidget
{
    Q_OBJECT
public:
    GradientIconTile(std::string symbol, SystemColor color, int side, int symbolPixels,
                     QWidget *parent = nullptr);

    void setSymbol(std::string symbol, SystemColor color);
    const std::string &symbol() const { return m_symbol; }
    SystemColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string m_symbol;
    SystemColor m_color;
    int m_symbolPixels;
};

} // namespace quillpane
