/*
 * Paints a card heading as one line of upper-cased plain text in the secondary colour; the
 * constructor fixes the font once, and sizeHint measures that same font and text, so the layout
 * reserves exactly what paintEvent draws.
 */
#include "ui/widgets/SettingsCardHeader.h"

#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillpane {

SettingsCardHeader::SettingsCardHeader(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_text(title.toUpper())
{
    QFont headerFont = scaledFont(kFontPoints, QFont::DemiBold, font());
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, kTracking);
    setFont(headerFont);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The accessible name keeps the title as given; only the painted m_text is upper-cased.
    setAccessibleName(title);
}

QSize SettingsCardHeader::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(m_text), metrics.height() };
}

void SettingsCardHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(resolvedColor(systemColor(SystemColor::secondary), *this));
    painter.setFont(font());
    // Plain text: a title never reaches a rich-text parser.
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

} // namespace quillpane
