#pragma once

// The question put before a link that is not a web or mail address opens.

#include "ui/widgets/Confirmer.h"

#include <QUrl>

namespace quillpane {

class UrlOpener;

// Shows the whole address as it would be handed over, and its scheme, which names the program
// that would take it.
Confirmation linkQuestion(const QUrl &url);

// Makes `opener` put its questions through `confirmer`, over no particular window; both
// outlive the link.
void askThrough(UrlOpener &opener, Confirmer &confirmer);

} // namespace quillpane
