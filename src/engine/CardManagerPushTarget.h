#pragma once

#include "push/PushTarget.h"

namespace quillpane {

class CardManager;

// Lets the local push server reach the card store without knowing it.
class CardManagerPushTarget : public PushTarget
{
public:
    explicit CardManagerPushTarget(CardManager &cards)
        : m_cards(cards)
    {
    }
    std::vector<std::string> pushCardIdentifiers() const override;
    void handlePush(const PushData &data, bool suppressCloudForward) override;

private:
    CardManager &m_cards;
};

} // namespace quillpane
