#pragma once

#include "ui/config/CardEditorState.h"
#include "ui/config/CardTypeTile.h"

namespace quillpane {

// The tile of one card category: "Pull" or "Push", stacked.
class CardCategoryButton : public CardTypeTile
{
    Q_OBJECT

public:
    explicit CardCategoryButton(CardCategory category, QWidget *parent = nullptr);
    CardCategory category() const { return m_category; }

private:
    CardCategory m_category;
};

} // namespace quillpane
