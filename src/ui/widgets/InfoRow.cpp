/*
 * Lays a symbol view at 12 points in the given colour and a 12-point secondary-colour label in a
 * margin-free row, ten pixels apart; the fixed size policy keeps the row at its content's size.
 */
#include "ui/widgets/InfoRow.h"

#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>

namespace quillpane {

InfoRow::InfoRow(std::string symbol, AdaptiveColor color, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(new ToneLabel(text, systemColor(SystemColor::secondary), 12, QFont::Normal, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new SymbolView(std::move(symbol), 12, std::move(color), this, 20));
    row->addWidget(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace quillpane
