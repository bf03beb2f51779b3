#pragma once

// An item drawn as a header (icon or emoji box, title, subtitle) above a tinted block of body
// text: the form a long or stacked text item takes. What it shows is worked out by
// headerBodyModel; the widget only paints it.

#include "ui/style/CardColors.h"
#include "ui/items/CardItemView.h"

#include <optional>
#include <string>

class QLabel;

namespace quillpane {

class HeaderBoxView;

struct HeaderBodyModel
{
    enum class Box { none, symbol, emoji };

    Box box = Box::none;
    std::string boxText; // the symbol's name or the emoji
    AdaptiveColor boxTint;
    std::string title;
    std::optional<std::string> subtitle;
    // The text of a text value; none for any other kind.
    std::optional<std::string> body;
    AdaptiveColor bodyTint;

    bool operator==(const HeaderBodyModel &) const = default;
};

HeaderBodyModel headerBodyModel(const CardData &card);

class HeaderBodyCardItemView : public CardItemView
{
    Q_OBJECT

public:
    explicit HeaderBodyCardItemView(QWidget *parent = nullptr);
    explicit HeaderBodyCardItemView(const CardData &card, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const HeaderBodyModel &model() const { return m_model; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *bodyLabel() const { return m_body; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyModel();
    void applyColors();

    HeaderBodyModel m_model;
    HeaderBoxView *m_box = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_bodyBlock = nullptr;
    QLabel *m_body = nullptr;
};

} // namespace quillpane
