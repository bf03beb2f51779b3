#pragma once

// An address line of the settings: a symbol and a label, and below them the value with a copy
// button. A disabled row shows only its dimmed title line with "Disabled"; a row without a
// value shows only its title line.

#include <QWidget>

#include <optional>
#include <string>

namespace quillpane {

class Clipboard;
class CopyButton;
class ElidedLabel;
class Scheduler;
class SymbolView;
class ToneLabel;

class CopyableURLRow : public QWidget
{
    Q_OBJECT

public:
    CopyableURLRow(std::string symbol, const QString &label, std::optional<std::string> value, bool isEnabled,
                   Clipboard &clipboard, Scheduler &scheduler, QWidget *parent = nullptr);

    void setValue(std::optional<std::string> value);
    void setRowEnabled(bool isEnabled);

    // The value line (absent while hidden), its text and the copy button.
    QWidget *valueLine() const { return m_valueLine; }
    ElidedLabel *valueLabel() const { return m_value; }
    CopyButton *copyButton() const { return m_copy; }
    ToneLabel *disabledLabel() const { return m_disabled; }

private:
    void refresh();

    std::optional<std::string> m_valueText;
    bool m_enabled;
    SymbolView *m_icon;
    ToneLabel *m_label;
    ToneLabel *m_disabled;
    QWidget *m_valueLine;
    ElidedLabel *m_value;
    CopyButton *m_copy;
};

} // namespace quillpane
