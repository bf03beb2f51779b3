/*
 * moreText builds the count text, and MoreLine shows it as a small, right-aligned,
 * tertiary-coloured label.
 */
#include "ui/items/MoreLine.h"

#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

namespace quillpane {

std::string moreText(long long hidden)
{
    // Any count is written as given: 4 gives "+4 more" and 0 gives "+0 more".
    return "+" + std::to_string(hidden) + " more";
}

MoreLine::MoreLine(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(pixelFont(10, QFont::Medium));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContentsMargins(0, 4, 0, 0);
    setLabelTone(this, systemColor(SystemColor::tertiary));
}

void MoreLine::setHidden(long long hidden)
{
    setText(QString::fromStdString(moreText(hidden)));
}

} // namespace quillpane
