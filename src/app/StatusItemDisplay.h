#pragma once

// What the status item draws for a list of menu-bar items: the mode, each text with its
// resolved colour, and the tray tooltip. Pure; StatusItemRenderer paints it.

#include "model/MenuBarItem.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct StatusItemDisplay
{
    enum class Mode {
        empty, // the application icon alone
        image, // monochrome texts in the panel's own colour
        title, // coloured texts: some item asks for a background colour
    };
    struct Entry
    {
        std::string text;
        std::optional<QColor> color; // absent: the label colour
        std::optional<std::string> icon; // title mode only
        QColor iconColor; // the text colour, else orange

        bool operator==(const Entry &) const = default;
    };

    Mode mode = Mode::empty;
    std::vector<Entry> entries; // at most five
    // Plain text: the texts as they are, joined by " | "; "Quillpane" when empty.
    QString toolTip;

    static StatusItemDisplay from(const std::vector<MenuBarItem> &items);

    bool operator==(const StatusItemDisplay &) const = default;

    // What goes to the tray host. A host that shows the tooltip as plain text gets it unchanged;
    // one that guesses markup from the text (Qt's own XEmbed tooltip) gets text that could
    // read as markup escaped and marked as rich text, so it still shows literally.
    static QString toolTipForHost(const QString &plain, bool hostTakesMarkup);
};

} // namespace quillpane
