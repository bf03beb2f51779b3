/*
 * Builds the value the renderer paints for the leading menu-bar items: the mode, each entry's text
 * and colours, and a plain tooltip. toolTipForHost() later adapts that tooltip to the tray host.
 */
#include "app/StatusItemDisplay.h"

#include "app/MenuBarSelection.h"
#include "app/StatusBarColors.h"

#include <QTextDocument>

#include <algorithm>

namespace quillpane {

StatusItemDisplay StatusItemDisplay::from(const std::vector<MenuBarItem> &allItems)
{
    StatusItemDisplay display;
    // Items past MenuBarSelection::maxItems are dropped from both the entries and the tooltip.
    const auto count = std::min(allItems.size(), MenuBarSelection::maxItems);
    if (count == 0) {
        display.toolTip = QStringLiteral("Quillpane");
        return display;
    }
    // One kept item with a background colour is enough for title mode. Items beyond the limit
    // never decide it.
    const bool titleMode =
        std::any_of(allItems.begin(), allItems.begin() + static_cast<std::ptrdiff_t>(count),
                    [](const MenuBarItem &i) { return i.backgroundColor.has_value(); });
    display.mode = titleMode ? Mode::title : Mode::image;

    QStringList texts;
    for (std::size_t i = 0; i < count; ++i) {
        const MenuBarItem &item = allItems[i];
        Entry entry;
        entry.text = item.value;
        const auto textColor = nsColorFromString(item.textColor);
        // In image mode, colour and icon stay unset, so the renderer falls back to its label
        // colour.
        if (titleMode) {
            // The background colour colours the text; no background is painted.
            entry.color = textColor ? textColor : nsColorFromString(item.backgroundColor);
            entry.icon = item.icon;
            entry.iconColor = textColor.value_or(statusBarColors::systemOrange());
        }
        display.entries.push_back(std::move(entry));
        texts << QString::fromStdString(item.value);
    }
    display.toolTip = texts.join(QStringLiteral(" | "));
    return display;
}

QString StatusItemDisplay::toolTipForHost(const QString &plain, bool hostTakesMarkup)
{
    // For example, "a<b>c" sent to a markup-guessing host becomes "<qt>a&lt;b&gt;c</qt>".
    if (!hostTakesMarkup || !Qt::mightBeRichText(plain))
        return plain;
    return QStringLiteral("<qt>") + plain.toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace quillpane
