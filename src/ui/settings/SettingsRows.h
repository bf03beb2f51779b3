#pragma once
// The rows the settings tabs repeat: a switch with its title and description, a label over a
// control and a note, and a monospaced code box.
#include "ui/style/CardColors.h"

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillpane {

class SettingsCard;
class SwitchToggle;
class ToneLabel;

// A title (13, medium) over a description (11, secondary), then the switch at the trailing edge.
class SwitchRow : public QWidget
{
    Q_OBJECT
public:
    SwitchRow(const QString &title, const QString &description, QWidget *parent = nullptr);
    SwitchToggle *toggle() const { return m_toggle; }
    // Shows `on` without reporting a change.
    void setOn(bool on);

signals:
    // The user flipped the switch.
    void flipped(bool on);

private:
    SwitchToggle *m_toggle;
};

// A filled 8-point circle in a colour, then a text (11, medium, secondary): a section's status.
class StatusIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit StatusIndicator(QWidget *parent = nullptr);
    void setState(const QString &text, SystemColor color);
    QString text() const;
    SystemColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToneLabel *m_text;
    SystemColor m_color = SystemColor::gray;
};

// A settings card whose content spans its width: a column `spacing` apart, handed back in
// `content`.
SettingsCard *settingsSection(QVBoxLayout *&content, int spacing, QWidget *parent = nullptr);

// Plain text at `points` in the secondary colour, wrapping.
ToneLabel *noteLabel(const QString &text, qreal points = 11, QWidget *parent = nullptr);
// A 13-point medium label.
ToneLabel *fieldLabel(const QString &text, QWidget *parent = nullptr);
// Text in a 10-point monospaced face on the text background, selectable, wrapping.
QLabel *codeBox(const QString &text, QWidget *parent = nullptr);

} // namespace quillpane
