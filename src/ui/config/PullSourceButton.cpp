/*
 * Builds the sideways tile for one pull source. tileOf maps the source to its symbol, description
 * and object name. The constructor gives these, with the source's raw value as title, to
 * CardTypeTile.
 */
#include "ui/config/PullSourceButton.h"

namespace quillpane {

namespace {

struct Tile
{
    const char *symbol;
    const char *description;
    const char *objectName;
};

Tile tileOf(PullSourceType source)
{
    switch (source) {
    case PullSourceType::remoteAPI: return { "globe", "Poll an HTTP/HTTPS URL", "remoteAPIButton" };
    case PullSourceType::fileWatch: return { "doc.badge.clock", "Monitor a local file", "fileWatchButton" };
    case PullSourceType::script: return { "terminal", "Run a local script", "scriptButton" };
    }
    // Reached only for a value outside the three cases, leaving the tile empty.
    return { "", "", "" };
}

} // namespace

PullSourceButton::PullSourceButton(PullSourceType source, QWidget *parent)
    : CardTypeTile(Layout::sideways, tileOf(source).symbol, QString::fromUtf8(rawValue(source).data(), qsizetype(rawValue(source).size())),
                   tr(tileOf(source).description), parent)
    , m_source(source)
{
    setObjectName(QString::fromLatin1(tileOf(source).objectName));
}

} // namespace quillpane
