#pragma once

// The one question put before a link opens, whoever asks it.

#include "ui/widgets/Confirmer.h"

#include <QUrl>

namespace quillpane {

class UrlOpener;

// Shows the whole address as it would be handed over. For one that the opener asks about
// (not a web address) it says so, and names its scheme, which names the program that would
// take it; a web address that a caller asks about anyway is offered to the browser.
Confirmation linkQuestion(const QUrl &url);

// Makes `opener` put its questions through `confirmer`, over no particular window; both
// outlive the link.
void askThrough(UrlOpener &opener, Confirmer &confirmer);

} // namespace quillpane
