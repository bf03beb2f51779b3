#pragma once

#include "ui/widgets/ChromeButton.h"

#include <QWidget>

#include <functional>

namespace quillpane {

class UrlOpener;

// The welcome shown instead of the card list while there are no cards at all.
class EmptyStateView : public QWidget
{
    Q_OBJECT

public:
    // "Load Sample Cards" runs `loadSampleCards` (the card store adds the default script
    // cards, then the samples).
    // The phone app's link opens through `opener`; null: it opens nothing.
    explicit EmptyStateView(std::function<void()> loadSampleCards, UrlOpener *opener = nullptr,
                            QWidget *parent = nullptr);

    // "Add Card": opens the add-card sheet of the view that shows this one.
    void setOnAddCard(std::function<void()> onAddCard) { m_onAddCard = std::move(onAddCard); }

    ChromeButton *addCardButton() const { return m_addCard; }
    ChromeButton *loadSampleCardsButton() const { return m_loadSamples; }
    // Null where the build knows no store page for the phone app.
    ChromeButton *phoneAppLink() const { return m_phoneLink; }

private:
    std::function<void()> m_onAddCard;
    std::function<void()> m_onLoadSampleCards;
    ChromeButton *m_addCard;
    ChromeButton *m_loadSamples;
    ChromeButton *m_phoneLink = nullptr;
};

} // namespace quillpane
