#pragma once

// "Push Endpoints": the four local addresses a push card is fed at, each with a copy button,
// and the example command, folded until asked for. Shown and copied, never run. Above them, a
// note while some of them receive nothing (the push server or a transport is off, or its port
// is taken), saying where in the settings that changes; it follows the server as it changes.

#include "ui/config/SheetPart.h"

#include <cstdint>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace quillpane {

class Clipboard;
class CopyButton;
class ElidedLabel;
class LocalPushServer;
class Scheduler;
class ToneLabel;

class PushEndpointRow : public QWidget
{
    Q_OBJECT

public:
    PushEndpointRow(std::string symbol, const QString &label, Clipboard &clipboard, Scheduler &scheduler,
                    QWidget *parent = nullptr);
    void setValue(const std::string &value);
    QString label() const;
    ElidedLabel *valueLabel() const { return m_value; }
    CopyButton *copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToneLabel *m_label;
    ElidedLabel *m_value;
    CopyButton *m_copy;
};

class CopyableExampleView : public QWidget
{
    Q_OBJECT

public:
    CopyableExampleView(const QString &title, Clipboard &clipboard, Scheduler &scheduler, QWidget *parent = nullptr);
    void setCommand(const std::string &command);
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QAbstractButton *header() const;
    QWidget *body() const { return m_body; }
    CopyButton *copyButton() const { return m_copy; }
    QString commandText() const;

private:
    QToolButton *m_header;
    QWidget *m_body;
    QLabel *m_command;
    CopyButton *m_copy;
};

class PushEndpointsSection : public SheetPart
{
    Q_OBJECT

public:
    // `server` may be null (no server in this process): port 0 and empty paths.
    PushEndpointsSection(StateEditor edit, const LocalPushServer *server, Clipboard &clipboard,
                         Scheduler &scheduler, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    const std::vector<PushEndpointRow *> &rows() const { return m_rows; }
    CopyableExampleView *example() const { return m_example; }
    // The note's row; hidden when every address is served.
    QWidget *serverNote() const { return m_note; }
    QString serverNoteText() const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refreshNote();

    const LocalPushServer *m_server;
    QWidget *m_note;
    QLabel *m_noteText;
    std::vector<PushEndpointRow *> m_rows;
    CopyableExampleView *m_example;
};

} // namespace quillpane
