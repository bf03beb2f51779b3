#pragma once

// The text of a card whose result is simple text: monospaced, selectable, wrapping (inside a
// word too when one word is wider than the tile), on a faint rounded panel.

#include <QTextEdit>
#include <QWidget>

#include <string>

namespace quillpane {

// Read-only plain text that takes exactly the height its wrapped lines need and never scrolls.
class WrappingTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit WrappingTextView(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Layouts ask the same width again and again; the answer changes only with the text.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

class SimpleCardValueView : public QWidget
{
    Q_OBJECT
public:
    explicit SimpleCardValueView(QWidget *parent = nullptr);
    explicit SimpleCardValueView(const std::string &value, QWidget *parent = nullptr);

    void setValue(const std::string &value);
    const std::string &value() const { return m_value; }
    WrappingTextView *textView() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    std::string m_value;
    WrappingTextView *m_text;
};

} // namespace quillpane
