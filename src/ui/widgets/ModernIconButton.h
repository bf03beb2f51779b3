#pragma once

// The round, borderless symbol button of the tile's hover toolbar: a tinted circle and a
// tinted symbol fade in under the pointer, and the symbol spins while `loading` is set.

#include "ui/style/CardColors.h"

#include <QAbstractButton>

#include <functional>
#include <string>
#include <string_view>

class QVariantAnimation;

namespace quillpane {

// The button's own tooltip: "Delete card" for "trash", "Refresh data" for anything else.
QString iconButtonToolTip(std::string_view symbol);

class ModernIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    ModernIconButton(std::string symbol, const AdaptiveColor &tint, QWidget *parent = nullptr);
    ModernIconButton(std::string symbol, const AdaptiveColor &tint, std::function<void()> action,
                     QWidget *parent = nullptr);
    ~ModernIconButton() override;

    void setSymbol(std::string symbol);
    const std::string &symbol() const { return m_symbol; }
    void setTint(const AdaptiveColor &tint);
    const AdaptiveColor &tint() const { return m_tint; }
    // Runs once per click (besides the clicked() signal).
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // Spins the symbol for as long as it is set.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    bool isHovering() const { return m_hovering; }
    // 0 at rest, 1 fully hovered; follows isHovering over 0.15 s.
    double hoverProgress() const { return m_hoverProgress; }
    // The symbol's turn in degrees, 0 at rest.
    double rotation() const { return m_rotation; }

    // A tooltip set with setToolTip wins over the button's own.
    QString effectiveToolTip() const;

    QSize sizeHint() const override { return { 26, 26 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setHovering(bool hovering);

    std::string m_symbol;
    AdaptiveColor m_tint;
    std::function<void()> m_action;
    bool m_loading = false;
    bool m_hovering = false;
    double m_hoverProgress = 0;
    double m_rotation = 0;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_spin;
};

} // namespace quillpane
