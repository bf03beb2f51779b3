#include "ui/main/CardView.h"

#include <QLabel>
#include <QVBoxLayout>

// Minimal tile until the full header, toolbar and content land.

namespace quillpane {

struct CardView::Parts
{
    QLabel *name = nullptr;
};

CardView::CardView(const CardState &state, CardViewCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_parts(new Parts)
{
    auto *layout = new QVBoxLayout(this);
    m_parts->name = new QLabel(this);
    m_parts->name->setTextFormat(Qt::PlainText);
    layout->addWidget(m_parts->name);
    setCardState(state);
}

CardView::~CardView()
{
    delete m_parts;
}

void CardView::setCardState(const CardState &state)
{
    m_state = state;
    m_parts->name->setText(QString::fromStdString(state.config.name));
}

void CardView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

} // namespace quillpane
