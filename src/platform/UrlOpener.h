#pragma once

#include <QUrl>

#include <functional>
#include <memory>

namespace quillpane {

// Hands an address to the desktop's default handler for its scheme (a browser for http and
// https, the file manager or an application for file:), behind an interface so that views need
// no desktop and tests can see what would have opened. The widget implementation lives with
// the UI and is installed at start-up.
//
// Every link the program opens passes here, and most come from outside (pushed items,
// notifications). So one rule decides for all of them: web addresses, and mail addresses whose
// only header fields are a subject and a body, open at once; any other address (file:,
// javascript:, ssh:, a custom handler, mail with cc, bcc or an attachment) opens only after the
// user saw the whole address and said yes; an address longer than any link needs never opens.
class UrlOpener
{
public:
    // In encoded characters: the least that HTTP asks every recipient to take (RFC 9110 4.1).
    static constexpr qsizetype kMaxLength = 8000;

    enum class Rule { openAtOnce, askFirst, refuse };
    // Invalid, schemeless and overlong addresses are refused.
    static Rule ruleFor(const QUrl &url);

    // Puts the question for `url` to the user and calls `answer` once with the choice.
    using Ask = std::function<void(const QUrl &url, std::function<void(bool open)> answer)>;

    UrlOpener();
    virtual ~UrlOpener();
    UrlOpener(const UrlOpener &) = delete;
    UrlOpener &operator=(const UrlOpener &) = delete;

    // Without one, addresses that need a question do not open.
    void setAsk(Ask ask) { m_ask = std::move(ask); }

    // Applies the rule and does not wait for the handler. True when the address was handed
    // over now; false when it was refused, no handler took it, or a question is open for it
    // (it opens when the user accepts). While one question is open, further ones are dropped.
    bool open(const QUrl &url);
    // For a caller that has just shown the user the whole address and had it accepted (a
    // list row's own question): the question is not put again; refused addresses stay refused.
    bool openConfirmed(const QUrl &url);

    bool isAsking() const { return *m_asking; }

protected:
    // False when no handler took the URL.
    virtual bool handOver(const QUrl &url) = 0;

private:
    Ask m_ask;
    // Shared with the question's answer, which may come after the opener is gone.
    std::shared_ptr<bool> m_asking = std::make_shared<bool>(false);
};

} // namespace quillpane
