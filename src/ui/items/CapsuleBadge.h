#pragma once

// A short text on a capsule: the count and language badges of the item views. The capsule is
// the text's size plus its padding, filled with a tone at a low opacity; an optional dot leads
// the text.

#include "ui/style/CardColors.h"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace quillpane {

struct CapsuleLook
{
    int pixels = 10;
    QFont::Weight weight = QFont::DemiBold;
    bool monospaced = false;
    AdaptiveColor textTone = systemColor(SystemColor::secondary);
    AdaptiveColor fillTone = systemColor(SystemColor::primary);
    double fillOpacity = 0.06;
    int horizontalPadding = 6;
    int verticalPadding = 2;
    // A filled circle of this diameter before the text, 4 apart from it.
    std::optional<AdaptiveColor> dot;
    int dotDiameter = 6;
};

class CapsuleBadge : public QWidget
{
    Q_OBJECT
public:
    explicit CapsuleBadge(const CapsuleLook &look, QWidget *parent = nullptr);

    void setText(const std::string &text);
    QLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CapsuleLook m_look;
    QLabel *m_label;
};

} // namespace quillpane
