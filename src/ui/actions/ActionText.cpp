#include "ui/actions/ActionText.h"

#include "ui/widgets/DisplayText.h"

namespace quillpane::actionText {

namespace {
// Labels, options and messages are short; a longer one is cut rather than laid out.
constexpr int kMaxCharacters = 2000;
constexpr int kMaxLines = 40;
} // namespace

QString plain(std::string_view text)
{
    return DisplayText::bounded(text, kMaxCharacters, kMaxLines);
}

QString buttonTitle(std::string_view text)
{
    return plain(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString tooltip(std::string_view text)
{
    return DisplayText::toolTip(plain(text));
}

} // namespace quillpane::actionText
