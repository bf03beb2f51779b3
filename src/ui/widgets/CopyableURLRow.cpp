/*
 * Builds a title line, made of a symbol, a label and a "Disabled" tag, above a value line holding
 * an elided fixed-pitch label and an address-row copy button. The constructor and both setters
 * store their input and then call refresh. refresh derives every colour, visibility, text and
 * copied value from m_valueText and m_enabled alone, so the setters can be called in any order.
 */
#include "ui/widgets/CopyableURLRow.h"

#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillpane {

CopyableURLRow::CopyableURLRow(std::string symbol, const QString &label, std::optional<std::string> value,
                               bool isEnabled, Clipboard &clipboard, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
    , m_valueText(std::move(value))
    , m_enabled(isEnabled)
    , m_icon(new SymbolView(std::move(symbol), 11, systemColor(SystemColor::secondary), this, 16))
    , m_label(new ToneLabel(label, systemColor(SystemColor::primary), 12, QFont::Medium, this))
    , m_disabled(new ToneLabel(tr("Disabled"), systemColor(SystemColor::tertiary), 11, QFont::Normal, this))
    , m_valueLine(new QWidget(this))
    , m_value(new ElidedLabel(m_valueLine))
    , m_copy(new CopyButton(CopyButton::Style::addressRow, clipboard, scheduler, m_valueLine))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(m_icon);
    title->addWidget(m_label);
    // The stretch pushes the "Disabled" tag to the right end of the title line.
    title->addStretch(1);
    title->addWidget(m_disabled);
    column->addLayout(title);

    auto *line = new QHBoxLayout(m_valueLine);
    // The value lines up under the label: the symbol's frame and the gap after it.
    line->setContentsMargins(24, 0, 0, 0);
    line->setSpacing(8);
    QFont mono = fixedPitchFont(11, QFont::Normal);
    // Only the family is fixed-pitch; the point size is taken from the scaled 11-point font so the
    // value matches the other scaled text.
    mono.setPointSizeF(scaledFont(11, QFont::Normal).pointSizeF());
    m_value->setFont(mono);
    m_value->setElideMode(Qt::ElideMiddle);
    setLabelTone(m_value, systemColor(SystemColor::secondary));
    // Ignored lets the layout give the value any width, so a long address is elided in the middle
    // instead of widening the row.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(m_value, 1);
    line->addSpacing(4);
    line->addWidget(m_copy);
    column->addWidget(m_valueLine);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

void CopyableURLRow::setValue(std::optional<std::string> value)
{
    m_valueText = std::move(value);
    refresh();
}

void CopyableURLRow::setRowEnabled(bool isEnabled)
{
    m_enabled = isEnabled;
    refresh();
}

void CopyableURLRow::refresh()
{
    m_icon->setColor(systemColor(m_enabled ? SystemColor::secondary : SystemColor::tertiary));
    m_label->setTone(systemColor(m_enabled ? SystemColor::primary : SystemColor::tertiary));
    m_disabled->setVisible(!m_enabled);
    // A disabled row hides its value line even when it has a value.
    m_valueLine->setVisible(m_enabled && m_valueText.has_value());
    // With no value, the label, the tooltip and the copied value all become empty, and an empty
    // text gets no tooltip.
    const QString text = QString::fromStdString(m_valueText.value_or(std::string()));
    m_value->setText(text);
    m_value->setToolTip(text.isEmpty() ? QString() : DisplayText::toolTip(text));
    m_copy->setValue(m_valueText.value_or(std::string()));
}

} // namespace quillpane
