/*
 * Builds the confirmation shown before a link opens, choosing its wording by the opener's rule for
 * the URL, and makes an opener route each of its questions, with its answer callback, to a
 * Confirmer.
 */
#include "ui/widgets/LinkQuestion.h"

#include "platform/UrlOpener.h"

namespace quillpane {

Confirmation linkQuestion(const QUrl &url)
{
    // The encoded form is what the handler gets, and it shows no look-alike characters.
    if (UrlOpener::ruleFor(url) != UrlOpener::Rule::askFirst)
        return Confirmation { QStringLiteral("Open Link"), QString::fromLatin1(url.toEncoded()),
                              QStringLiteral("Open in Browser") };
    // For an askFirst link the scheme is named, so a mailto link quotes “mailto:” and then the
    // full encoded address.
    return Confirmation { QStringLiteral("Open Link?"),
                          QStringLiteral("This is not a web address; the program that handles \u201c%1:\u201d "
                                         "links will open it:\n\n%2")
                              .arg(url.scheme(), QString::fromLatin1(url.toEncoded())),
                          QStringLiteral("Open") };
}

void askThrough(UrlOpener &opener, Confirmer &confirmer)
{
    // The confirmer is captured by reference, so it must outlive every use of this callback.
    opener.setAsk([&confirmer](const QUrl &url, std::function<void(bool)> answer) {
        confirmer.ask(linkQuestion(url), nullptr, std::move(answer));
    });
}

} // namespace quillpane
