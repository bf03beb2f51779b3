#pragma once

// The text of a card whose result is simple text: monospaced, selectable, wrapping, on a
// faint rounded panel.

#include <QWidget>

#include <string>

class QLabel;

namespace quillpane {

class SimpleCardValueView : public QWidget
{
public:
    explicit SimpleCardValueView(QWidget *parent = nullptr);
    explicit SimpleCardValueView(const std::string &value, QWidget *parent = nullptr);

    void setValue(const std::string &value);
    const std::string &value() const { return m_value; }
    QLabel *textLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    std::string m_value;
    QLabel *m_label;
};

} // namespace quillpane
