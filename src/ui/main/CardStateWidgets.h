/*
 * Widgets that paint the state models from CardStateViews.h: a header badge, a stale-data banner,
 * a file-access repair banner with its own animated button, a status view shared by the error and
 * awaiting-push views, and a stale indicator. Most keep a copy of their model, and setModel
 * replaces it and updates child labels and symbols. The widgets that override changeEvent also
 * have a private applyColors, which sets label colours separately from model updates. CardView
 * builds a badge, a stale banner and a repair banner in each tile and feeds them again on every
 * refresh.
 */
#pragma once

// The widgets that paint the models of CardStateViews.h. They decide nothing themselves:
// each takes its model and draws it, so updating a tile in place is one setModel call.

#include "model/Uuid.h"
#include "ui/main/CardStateViews.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace quillpane {

class StateSymbolView;

// The colour a state tint paints with under the widget's light or dark palette.
QColor stateTintColor(StateTint tint, const QWidget &widget);

class StaleDataBadge : public QWidget
{
    Q_OBJECT
public:
    explicit StaleDataBadge(QWidget *parent = nullptr);
    void setModel(const StaleBadgeModel &model);
    // Returns the copy kept by the last setModel, not a live view of the card state.
    const StaleBadgeModel &model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StaleBadgeModel m_model;
    // Child widgets are held as raw pointers; the widget's Qt parent chain owns them.
    StateSymbolView *m_symbol;
    QLabel *m_text;
};

class StaleDataBanner : public QWidget
{
    Q_OBJECT
public:
    explicit StaleDataBanner(QWidget *parent = nullptr);
    void setModel(const StaleBannerModel &model);
    const StaleBannerModel &model() const { return m_model; }
    // Exposes the message label itself, so callers can read or style the text the model put there.
    QLabel *messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    StaleBannerModel m_model;
    StateSymbolView *m_icon;
    QLabel *m_message;
    QLabel *m_tag;
};

// Grows a little under the pointer; paints its own capsule.
class RepairButton : public QPushButton
{
    Q_OBJECT
public:
    explicit RepairButton(QWidget *parent = nullptr);
    // The hover state and scale are readable from outside, so the grow animation's progress can be
    // checked without painting.
    bool isHovering() const { return m_hovering; }
    double scale() const { return m_scale; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovering(bool hovering);

    bool m_hovering = false;
    // Starts at 1.0, the resting size; m_animation drives it while the pointer state changes.
    double m_scale = 1.0;
    QVariantAnimation *m_animation;
};

class FileAccessRepairBanner : public QWidget
{
    Q_OBJECT
public:
    // `repair` runs on a click: it lets the user pick the card's file again.
    FileAccessRepairBanner(const Uuid &cardId, std::function<void(const Uuid &)> repair,
                           QWidget *parent = nullptr);
    // CardView calls this on every refresh, so a reused banner reports the id of the card it
    // currently shows.
    void setCardId(const Uuid &cardId) { m_cardId = cardId; }
    const Uuid &cardId() const { return m_cardId; }
    RepairButton *repairButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    Uuid m_cardId;
    // Called with m_cardId on a click, so it always gets the id set last, not the one passed to
    // the constructor.
    std::function<void(const Uuid &)> m_repair;
    // There is no setter for this model; the banner's text comes from its own state, not from a
    // caller.
    FileAccessRepairModel m_model;
    QLabel *m_title;
    QLabel *m_subtitle;
    RepairButton *m_button;
};

// The skeleton of the error view and the awaiting-data view.
class StatusContentView : public QWidget
{
    Q_OBJECT
public:
    explicit StatusContentView(QWidget *parent = nullptr);
    void setModel(const StatusContentModel &model);
    const StatusContentModel &model() const { return m_model; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *footnoteLabel() const { return m_footnote; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    StatusContentModel m_model;
    StateSymbolView *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QLabel *m_footnote;
};

class ErrorCardView : public StatusContentView
{
    Q_OBJECT
public:
    ErrorCardView(const std::string &message, CardErrorType type, QWidget *parent = nullptr);
    explicit ErrorCardView(const StatusContentModel &model, QWidget *parent = nullptr);
    // Replaces the whole content model through errorContent, so title, message, symbol and
    // footnote all change together.
    void setError(const std::string &message, CardErrorType type) { setModel(errorContent(message, type)); }
};

class AwaitingPushView : public StatusContentView
{
    Q_OBJECT
public:
    // Takes no arguments: its content is fixed by the class, unlike ErrorCardView.
    explicit AwaitingPushView(QWidget *parent = nullptr);
};

class StaleDataIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit StaleDataIndicator(QWidget *parent = nullptr);
    void setModel(const StaleIndicatorModel &model);
    const StaleIndicatorModel &model() const { return m_model; }
    QLabel *textLabel() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    StaleIndicatorModel m_model;
    StateSymbolView *m_symbol;
    QLabel *m_text;
};

} // namespace quillpane
