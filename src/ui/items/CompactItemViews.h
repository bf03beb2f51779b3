#pragma once

// The compact item rows of a card tile: the standard row (icon, title, value), the progress
// row and the status row. Each paints its model from CompactItemModels.h and is updated in
// place through setCard.

#include "ui/items/CardItemView.h"
#include "ui/items/CompactCardItemView.h"
#include "ui/items/CompactItemModels.h"

#include <QLabel>

class QVariantAnimation;

namespace quillpane {

class MiniBarChart;
class MiniSparkline;

// Each side of a row keeps at least this much of its text's width (all of a shorter text) when
// the row is narrow, so neither squeezes the other away; beyond it texts wrap or are cut.
inline constexpr int kCompactKeptTextWidth = 96;

// A 40 by 40 rounded square in its colour at 25 %, with a symbol or an emoji centred on it.
class IconTileView : public QWidget
{
    Q_OBJECT
public:
    explicit IconTileView(int symbolPixels, QWidget *parent = nullptr);
    void setTile(const IconTileModel &tile);
    const IconTileModel &tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconTileModel m_tile;
    int m_symbolPixels;
};

// A text on a faint capsule.
class PillLabel : public QWidget
{
    Q_OBJECT
public:
    explicit PillLabel(QWidget *parent = nullptr);
    void setText(const std::string &text);
    void setTextColor(const AdaptiveColor &color);
    QLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_label;
    AdaptiveColor m_textColor = systemColor(SystemColor::primary);
};

// The large value text of a number row. A change rolls the old text out and the new one in,
// upwards when the value grew and downwards when it fell, like a counter.
class RollingTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RollingTextLabel(QWidget *parent = nullptr);
    void setRollingText(const QString &text, bool upwards);
    bool isRolling() const;
    // Narrower than its text, the label draws it smaller, down to `minimumScale` of its font,
    // and is as high as that smaller text; it asks for its full width but never insists on it.
    void setShrinksToFit(double minimumScale);
    // The font and text drawn at the label's width.
    FittedLine fittedLine() const { return fitted(text()); }

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FittedLine fitted(const QString &value, int width = -1) const;

    QString m_previous;
    bool m_upwards = true;
    double m_progress = 1;
    QVariantAnimation *m_roll;
    // Below 1 the label shrinks its text to fit.
    double m_minimumScale = 1;
};

// A 10 point track with a gradient fill of `fraction` of its width.
class ProgressBarView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressBarView(QWidget *parent = nullptr);
    void setFill(bool hasFill, double fraction, const AdaptiveColor &color);
    bool hasFill() const { return m_hasFill; }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hasFill = false;
    double m_fraction = 0;
    AdaptiveColor m_color;
};

class StructuredCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit StructuredCardItemView(QWidget *parent = nullptr);
    explicit StructuredCardItemView(const CardData &card, QWidget *parent = nullptr);
    ~StructuredCardItemView() override;

    void setCard(const CardData &card) override;
    const StructuredItemModel &model() const { return m_model; }

    bool isHovering() const { return m_hovering; }
    // 1.01 under the pointer, 1.0 otherwise; animated.
    double scale() const { return m_scale; }

    IconTileView *iconTile() const { return m_iconTile; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    PillLabel *pill() const { return m_pill; }
    QWidget *numberColumn() const { return m_numberColumn; }
    RollingTextLabel *numberLabel() const { return m_number; }
    MiniSparkline *trendLine() const { return m_trend; }
    QWidget *diffRow() const { return m_diffRow; }
    QLabel *additionsLabel() const { return m_additions; }
    QLabel *deletionsLabel() const { return m_deletions; }
    MiniBarChart *barChart() const { return m_bars; }
    MiniSparkline *lineChart() const { return m_line; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyModel();
    void applyColors();
    void setHovering(bool hovering);
    void setScale(double scale);

    StructuredItemModel m_model;
    std::optional<double> m_shownNumber; // decides which way a new value rolls
    bool m_hovering = false;
    double m_scale = 1.0;
    QVariantAnimation *m_scaleAnimation;
    IconTileView *m_iconTile;
    QLabel *m_title;
    QLabel *m_subtitle;
    PillLabel *m_pill;
    QWidget *m_numberColumn;
    RollingTextLabel *m_number;
    MiniSparkline *m_trend;
    QWidget *m_diffRow;
    QLabel *m_additions;
    QLabel *m_deletions;
    MiniBarChart *m_bars;
    MiniSparkline *m_line;
};

class ProgressCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit ProgressCardItemView(QWidget *parent = nullptr);
    explicit ProgressCardItemView(const CardData &card, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const ProgressItemModel &model() const { return m_model; }

    QLabel *titleLabel() const { return m_title; }
    ProgressBarView *bar() const { return m_bar; }
    QLabel *percentLabel() const { return m_percent; }
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    ProgressItemModel m_model;
    QLabel *m_title;
    ProgressBarView *m_bar;
    QLabel *m_percent;
    QLabel *m_subtitle;
};

class StatusCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit StatusCardItemView(QWidget *parent = nullptr);
    explicit StatusCardItemView(const CardData &card, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const StatusItemModel &model() const { return m_model; }

    IconTileView *symbolTile() const { return m_tile; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *rightLabel() const { return m_right; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    StatusItemModel m_model;
    IconTileView *m_tile;
    QLabel *m_title;
    QLabel *m_status;
    QLabel *m_right;
};

} // namespace quillpane
