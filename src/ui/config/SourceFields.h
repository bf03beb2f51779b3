#pragma once

// The source blocks of the sheet's "Card Details": a remote API's endpoint and interval, a
// push card's identifier, a watched file, a script. The sheet shows the one the state asks for.

#include "ui/config/SheetPart.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillpane {

class Clipboard;
class ElidedLabel;
class FileBookmarkManager;
class InfoRow;
class MenuPicker;
class PlainSymbolButton;
class SymbolView;
class ToneLabel;

// The menu of the ten refresh presets, in order.
MenuPicker *refreshIntervalPicker(QWidget *parent = nullptr);

class RemoteApiFields : public SheetPart
{
    Q_OBJECT

public:
    explicit RemoteApiFields(StateEditor edit, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;

    QLineEdit *urlField() const { return m_url; }
    // The line under the field; hidden while the URL gives no message.
    QWidget *urlWarning() const { return m_warning; }
    QString urlWarningText() const;
    MenuPicker *intervalPicker() const { return m_interval; }

private:
    QLineEdit *m_url;
    QWidget *m_warning = nullptr;
    QVBoxLayout *m_urlBlock;
    MenuPicker *m_interval;
};

class PushIdentifierField : public SheetPart
{
    Q_OBJECT

public:
    explicit PushIdentifierField(StateEditor edit, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field;
};

class FileWatchFields : public SheetPart
{
    Q_OBJECT

public:
    // `files` may be null: "Browse..." then finds no file.
    FileWatchFields(StateEditor edit, FileBookmarkManager *files, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;

    QPushButton *browseButton() const { return m_browse; }
    ElidedLabel *pathLabel() const { return m_path; }
    QWidget *accessRow() const { return m_access; }

private:
    FileBookmarkManager *m_files;
    QPushButton *m_browse;
    ElidedLabel *m_path;
    ToneLabel *m_none;
    QWidget *m_access;
};

class ScriptFields : public SheetPart
{
    Q_OBJECT

public:
    ScriptFields(StateEditor edit, FileBookmarkManager *files, Clipboard &clipboard, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;

    QPushButton *browseButton() const { return m_browse; }
    ElidedLabel *pathLabel() const { return m_path; }
    PlainSymbolButton *copyPathButton() const { return m_copy; }
    // The executable note; its text says which.
    QWidget *executableNote() const { return m_note; }
    ToneLabel *executableText() const { return m_noteText; }
    MenuPicker *intervalPicker() const { return m_interval; }

private:
    FileBookmarkManager *m_files;
    Clipboard &m_clipboard;
    std::string m_scriptPath;
    QPushButton *m_browse;
    ElidedLabel *m_path;
    ToneLabel *m_none;
    PlainSymbolButton *m_copy;
    QWidget *m_note;
    SymbolView *m_noteSymbol;
    ToneLabel *m_noteText;
    MenuPicker *m_interval;
};

} // namespace quillpane
