/*
 * Builds the sheet's four source blocks. Each constructor lays out its widgets and wires the
 * user's actions to edit(), which changes the editor state; the sheet then calls refresh, which
 * copies the state back into the widgets. File and script pickers answer later through callbacks
 * guarded by QPointer, and they too write only through edit, so what a block shows always comes
 * from the state at its last refresh.
 */
#include "ui/config/SourceFields.h"

#include "engine/FileBookmarkManager.h"
#include "model/records/RefreshInterval.h"
#include "platform/Clipboard.h"
#include "platform/FilePicker.h"
#include "ui/config/FormHelpers.h"
#include "ui/config/PushIdentifier.h"
#include "ui/config/SheetFieldModels.h"
#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/InfoRow.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A margin-free vertical layout installed directly on the owner widget.
QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Middle elision keeps both the start of a long path and its file name in view; plain text stops a
// path from being taken as rich text.
ElidedLabel *monoPathLabel()
{
    auto *label = new ElidedLabel;
    label->setElideMode(Qt::ElideMiddle);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fixedPitchFont(11, QFont::Normal));
    return label;
}

} // namespace

// Each entry carries the interval's integer value; the activated handlers cast it back to a
// RefreshInterval and refresh selects it with setValue(int(...)).
MenuPicker *refreshIntervalPicker(QWidget *parent)
{
    auto *picker = new MenuPicker(parent);
    std::vector<MenuPicker::Entry> entries;
    for (const RefreshInterval interval : allRefreshIntervals())
        entries.push_back({ qtext(std::string(displayName(interval))), QVariant::fromValue(int(interval)) });
    picker->setEntries(std::move(entries));
    return picker;
}

// ---- Remote API

RemoteApiFields::RemoteApiFields(StateEditor edit, QWidget *parent)
    : SheetPart(std::move(edit), parent)
{
    auto *layout = column(this, 12);
    m_urlBlock = new QVBoxLayout;
    m_urlBlock->setSpacing(6);
    m_urlBlock->addWidget(fieldCaption(tr("API Endpoint URL")));
    // Each keystroke stores the URL exactly as typed; checking it is left to refresh.
    m_url = formField(QStringLiteral("https://api.example.com/api/data"), QStringLiteral("urlField"),
                      [this](const std::string &text) { this->edit([&](CardEditorState &s) { s.url = text; }); });
    m_urlBlock->addWidget(m_url);
    m_urlBlock->addWidget(helpText(tr("Use HTTPS for remote APIs. Plain HTTP is allowed only for localhost.")));
    layout->addLayout(m_urlBlock);

    auto *interval = new QVBoxLayout;
    interval->setSpacing(6);
    interval->addWidget(fieldCaption(tr("Refresh Interval")));
    // Same picker builder as the script block; only the object name and the state field it writes
    // differ.
    m_interval = refreshIntervalPicker(this);
    m_interval->setObjectName(QStringLiteral("refreshIntervalPicker"));
    connect(m_interval, &MenuPicker::activated, this, [this](const QVariant &value) {
        this->edit([&](CardEditorState &s) { s.refreshInterval = RefreshInterval(value.toInt()); });
    });
    interval->addWidget(m_interval);
    layout->addLayout(interval);
}

QString RemoteApiFields::urlWarningText() const
{
    // The row's text lives in a ToneLabel child, so it is read from there; with no row the text is
    // empty.
    const auto *label = m_warning ? m_warning->findChild<ToneLabel *>() : nullptr;
    return label ? label->text() : QString();
}

void RemoteApiFields::refresh(const CardEditorState &state)
{
    syncText(m_url, state.url);
    m_interval->setValue(int(state.refreshInterval));
    // The row is rebuilt only when the message changes: the same message keeps the existing row, a
    // different one replaces it, and no message removes it.
    const std::optional<std::string> message = urlValidationMessage(state.url, "API endpoint");
    if (!message || qtext(*message) != urlWarningText()) {
        // delete on a null pointer does nothing, so this also runs when no row exists; deleting a
        // QWidget takes it out of its layout.
        delete m_warning;
        m_warning = nullptr;
    }
    if (message && !m_warning) {
        m_warning = fieldWarningRow(qtext(*message), this);
        m_warning->setObjectName(QStringLiteral("urlWarning"));
        // Index 2 puts the warning between the field (index 1) and the help line, below the
        // caption at index 0.
        m_urlBlock->insertWidget(2, m_warning);
    }
}

// ---- Push identifier

PushIdentifierField::PushIdentifierField(StateEditor edit, QWidget *parent)
    : SheetPart(std::move(edit), parent)
{
    auto *layout = column(this, 6);
    layout->addWidget(fieldCaption(tr("Push Identifier")));
    // The typed text goes through sanitizePushIdentifier instead of straight into pushIdentifier;
    // refresh then shows whatever the state holds after that call.
    m_field = formField(tr("e.g., claude-usage"), QStringLiteral("pushIdentifierField"), [this](const std::string &text) {
        this->edit([&](CardEditorState &s) { sanitizePushIdentifier(s, text); });
    });
    layout->addWidget(m_field);
    layout->addWidget(helpText(tr("Lowercase identifier used by external tools to push data")));
}

void PushIdentifierField::refresh(const CardEditorState &state)
{
    // syncText leaves the field untouched while it already shows the stored identifier, so typing
    // keeps its cursor.
    syncText(m_field, state.pushIdentifier);
}

// ---- File watch

FileWatchFields::FileWatchFields(StateEditor edit, FileBookmarkManager *files, QWidget *parent)
    : SheetPart(std::move(edit), parent)
    , m_files(files)
{
    auto *layout = column(this, 6);
    layout->addWidget(fieldCaption(tr("File to Watch")));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_none = new ToneLabel(tr("No file selected"), systemColor(SystemColor::secondary), 12);
    row->addWidget(m_none);
    m_path = monoPathLabel();
    m_path->setObjectName(QStringLiteral("fileWatchPath"));
    row->addWidget(m_path, 1);
    row->addStretch(0);
    m_browse = new QPushButton(tr("Browse..."));
    m_browse->setObjectName(QStringLiteral("fileBrowseButton"));
    connect(m_browse, &QPushButton::clicked, this, [this] {
        if (!m_files)
            return;
        // A panel answering after the sheet closed changes nothing; of several panels the
        // one confirmed last wins.
        QPointer<FileWatchFields> self(this);
        // Path and bookmark data are written in one edit, so a single refresh shows the new file
        // and the state holds both from the same pick.
        m_files->pickFileAsync([self](std::optional<PickedFile> picked) {
            // A cancelled panel gives no value and leaves the state as it was.
            if (!self || !picked)
                return;
            self->edit([&](CardEditorState &s) {
                s.fileWatchPath = picked->path;
                s.fileWatchBookmarkData = picked->bookmarkData;
            });
        });
    });
    row->addWidget(m_browse);
    layout->addLayout(row);
    m_access = new InfoRow("checkmark.circle.fill", systemColor(SystemColor::green), tr("File access granted"), this);
    m_access->setObjectName(QStringLiteral("fileAccessRow"));
    layout->addWidget(m_access);
}

void FileWatchFields::refresh(const CardEditorState &state)
{
    // An empty path means no file: the placeholder shows instead of the path label, and the access
    // row hides.
    const bool chosen = !state.fileWatchPath.empty();
    m_none->setVisible(!chosen);
    m_path->setVisible(chosen);
    // The text is set even when empty, so a cleared path leaves no old text in the hidden label.
    m_path->setText(qtext(state.fileWatchPath));
    m_path->setToolTip(chosen ? DisplayText::toolTip(qtext(state.fileWatchPath)) : QString());
    m_access->setVisible(chosen);
}

// ---- Script

ScriptFields::ScriptFields(StateEditor edit, FileBookmarkManager *files, Clipboard &clipboard, QWidget *parent)
    : SheetPart(std::move(edit), parent)
    , m_files(files)
    , m_clipboard(clipboard)
{
    auto *layout = column(this, 12);
    auto *pathBlock = new QVBoxLayout;
    pathBlock->setSpacing(6);
    pathBlock->addWidget(fieldCaption(tr("Script Path")));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_none = new ToneLabel(tr("No script selected"), systemColor(SystemColor::secondary), 12);
    row->addWidget(m_none);
    m_path = monoPathLabel();
    m_path->setObjectName(QStringLiteral("scriptPath"));
    row->addWidget(m_path, 1);
    m_copy = new PlainSymbolButton("doc.on.doc", 12, systemColor(SystemColor::secondary));
    m_copy->setObjectName(QStringLiteral("copyScriptPathButton"));
    m_copy->setToolTip(tr("Copy path"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // The copy takes m_scriptPath, the full path stored by the last refresh, not the label's
        // text, which may be elided.
        m_clipboard.clear();
        m_clipboard.setText(m_scriptPath);
    });
    row->addWidget(m_copy);
    m_browse = new QPushButton(tr("Browse..."));
    m_browse->setObjectName(QStringLiteral("scriptBrowseButton"));
    connect(m_browse, &QPushButton::clicked, this, [this] {
        // Without a bookmark manager, or when it has no picker, the button does nothing.
        FilePicker *picker = m_files ? m_files->filePicker() : nullptr;
        if (!picker)
            return;
        FilePickerOptions options;
        options.message = "Select a script to execute";
        options.prompt = "Select";
        // Executables often have no extension, hence "All files" too.
        options.nameFilters = { "Scripts (*.sh *.bash *.zsh *.py *.rb *.pl)", "All files (*)" };
        QPointer<ScriptFields> self(this);
        // The picked path is applied only while this block still exists; a cancelled picker gives
        // no path.
        picker->open(options, [self](std::optional<std::string> path) {
            if (self && path)
                self->edit([&](CardEditorState &s) { applyPickedScript(s, *path); });
        });
    });
    row->addWidget(m_browse);
    pathBlock->addLayout(row);

    m_note = new QWidget(this);
    m_note->setObjectName(QStringLiteral("executableNote"));
    auto *noteRow = new QHBoxLayout(m_note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    m_noteSymbol = new SymbolView("checkmark.circle.fill", 12, systemColor(SystemColor::green), m_note);
    noteRow->addWidget(m_noteSymbol);
    // Starts empty; refresh sets the text along with the symbol and its colour.
    m_noteText = new ToneLabel(QString(), systemColor(SystemColor::secondary), 11, QFont::Normal, m_note);
    noteRow->addWidget(m_noteText, 1);
    pathBlock->addWidget(m_note);
    pathBlock->addWidget(helpText(tr("Scripts can output JSON (Quillpane format) or plain text")));
    layout->addLayout(pathBlock);

    auto *interval = new QVBoxLayout;
    interval->setSpacing(6);
    interval->addWidget(fieldCaption(tr("Refresh Interval")));
    m_interval = refreshIntervalPicker(this);
    m_interval->setObjectName(QStringLiteral("scriptIntervalPicker"));
    connect(m_interval, &MenuPicker::activated, this, [this](const QVariant &value) {
        this->edit([&](CardEditorState &s) { s.scriptRefreshInterval = RefreshInterval(value.toInt()); });
    });
    interval->addWidget(m_interval);
    interval->addWidget(helpText(tr("How often the script runs automatically")));
    layout->addLayout(interval);
}

void ScriptFields::refresh(const CardEditorState &state)
{
    // Stored first, so the copy button copies the path this refresh shows.
    m_scriptPath = state.scriptPath;
    const bool chosen = !state.scriptPath.empty();
    m_none->setVisible(!chosen);
    m_path->setVisible(chosen);
    m_copy->setVisible(chosen);
    m_note->setVisible(chosen);
    m_path->setText(qtext(state.scriptPath));
    m_path->setToolTip(chosen ? DisplayText::toolTip(qtext(state.scriptPath)) : QString());
    // The note is updated only while a path is stored; with none it is hidden and keeps its
    // previous look until a path comes back.
    if (chosen) {
        // Checked on every refresh, so a permission change made while the sheet is open shows at
        // the next refresh.
        const bool executable = isExecutableScript(state.scriptPath);
        m_noteSymbol->setSymbol(executable ? "checkmark.circle.fill" : "exclamationmark.triangle.fill");
        m_noteSymbol->setColor(systemColor(executable ? SystemColor::green : SystemColor::orange));
        m_noteText->setText(executable ? tr("Script is executable") : tr("Script may not be executable (chmod +x)"));
    }
    m_interval->setValue(int(state.scriptRefreshInterval));
}

} // namespace quillpane
