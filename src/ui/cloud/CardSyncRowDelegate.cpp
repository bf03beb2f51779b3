/*
 * Paints each row of a card sync list straight from the picker's data. The row model hands over
 * the card behind an index, the view model turns it into symbols, text and colours, and this
 * delegate lays them out at the fixed height kRowHeight.
 */
#include "ui/cloud/CardSyncRowDelegate.h"

#include "ui/cloud/CardSyncPickerViewModel.h"
#include "ui/cloud/CardSyncRowList.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace quillpane {

CardSyncRowDelegate::CardSyncRowDelegate(const CardSyncRowList &rows, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rows(rows)
{
}

QSize CardSyncRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Each row is kRowHeight tall and as wide as the view offers, so the list never measures text.
    return { option.rect.width(), kRowHeight };
}

void CardSyncRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SyncableCard *card = m_rows.card(index);
    // An index past the current rows, or a paint with no widget to resolve colours against, draws
    // nothing.
    if (!card || !option.widget)
        return;
    const SyncRowView view = CardSyncPickerViewModel::rowView(*card);
    const QWidget &widget = *option.widget;
    const auto color = [&widget](SystemColor c) { return resolvedColor(systemColor(c), widget); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // For a row 400 wide at x 0, the area runs from 12 to 387, the check box covers 12 to 26, and
    // the name starts at 34.
    const QRect area = option.rect.adjusted(12, 6, -12, -7);
    const QRectF check(area.left(), area.center().y() - 7, 14, 14);
    SymbolCatalog::paint(*painter, check, view.check.name, color(view.check.color));

    // The badge: its text at 9 semibold, inset 6 × 2, on its colour at 0.2.
    const QFont badgeFont = pixelFont(9, QFont::DemiBold, option.font);
    const QFontMetrics badgeMetrics(badgeFont);
    const QString badge = QString::fromStdString(view.badge);
    const QSizeF badgeSize(badgeMetrics.horizontalAdvance(badge) + 12, badgeMetrics.height() + 4);
    // The badge is right-aligned and vertically centred, so a 40-pixel text gives a badge 52 wide
    // that starts at 335.
    const QRectF badgeRect(area.right() - badgeSize.width(), area.center().y() - badgeSize.height() / 2,
                           badgeSize.width(), badgeSize.height());
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badgeRect, 4, 4);
    painter->fillPath(badgeShape, withAlpha(color(view.badgeColor), 0.2));
    painter->setFont(badgeFont);
    painter->setPen(color(view.badgeColor));
    painter->drawText(badgeRect, Qt::AlignCenter, badge);

    // The name on one line, cut with an ellipsis; plain text.
    const QFont nameFont = pixelFont(12, QFont::Normal, option.font);
    painter->setFont(nameFont);
    painter->setPen(color(SystemColor::primary));
    // The name fills the gap between the check box and the badge, with 8 pixels on each side; in
    // the example above, 335 − 8 − 34 leaves 293 pixels.
    const QRectF nameRect(check.right() + 8, area.top(), badgeRect.left() - 8 - (check.right() + 8), area.height());
    const QString name =
        QFontMetrics(nameFont).elidedText(QString::fromStdString(view.name), Qt::ElideRight, int(nameRect.width()));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);

    // The divider is one pixel high, on the row's last line.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      color(SystemColor::separator));
    // Restoring stops the font, pen and antialiasing from leaking into the next row painted with
    // the same painter.
    painter->restore();
}

} // namespace quillpane
