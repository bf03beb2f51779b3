#pragma once

// A button that copies one text: it empties the clipboard, writes the text as plain text and
// shows "copied" feedback for 1.5 s (2 s in a code item's header). Every press schedules its
// own reset and none is cancelled, so a second press within that time still ends the feedback
// that long after the first.

#include <QAbstractButton>

#include <chrono>
#include <string>

namespace quillpane {

class Clipboard;
class Scheduler;

class CopyButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFeedback { 1500 };

    enum class Style {
        // A copy symbol, then a checkmark and "Copied", on a faint shade that deepens under the
        // pointer (the address rows of the settings).
        addressRow,
        // Only the symbol: "doc.on.doc", then a green checkmark.
        symbolOnly,
        // The symbol and "Copy", then a checkmark and "Copied", on a shade of the tint.
        labelled,
        // The copy symbol, then a green checkmark and "Copied"; a faint shade only under the
        // pointer (a code item's header).
        codeHeader,
    };

    CopyButton(Style style, Clipboard &clipboard, Scheduler &scheduler, QWidget *parent = nullptr);
    ~CopyButton() override;

    // The text copied, exactly (UTF-8).
    void setValue(std::string value) { m_value = std::move(value); }
    const std::string &value() const { return m_value; }

    // How long "copied" shows after a press.
    std::chrono::milliseconds feedback() const;
    bool isShowingCopied() const { return m_copied; }
    bool isHovering() const { return m_hovering; }
    // The text painted beside the symbol ("" for none).
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void copy();
    void setCopied(bool copied);

    Style m_style;
    Clipboard &m_clipboard;
    Scheduler &m_scheduler;
    std::string m_value;
    bool m_copied = false;
    bool m_hovering = false;
};

} // namespace quillpane
