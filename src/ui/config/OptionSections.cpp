/*
 * Builds the option sections of the card editor sheet: file parsing mode, cloud sync, tray
 * appearance, request authentication and action authentication. Each section is a SheetPart whose
 * constructor builds its widgets once and connects user input to `edit`, which applies a lambda
 * that changes one `CardEditorState` field. `refresh(state)` pushes the current state back into
 * the widgets and can run any number of times. The two authentication sections also rebuild their
 * field group, but only when the chosen auth type differs from the one recorded in `m_builtFor`.
 * They then sync the new fields, which they find by object name.
 */
#include "ui/config/OptionSections.h"

#include "ui/config/FormHelpers.h"
#include "ui/config/SheetFieldModels.h"
#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/InfoRow.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// Installs a zero-margin vertical layout on `owner`, so nested blocks line up with their section's
// edges and differ only in the given spacing.
QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Under a secret field: the note that, without a keyring, the secret lasts only until quit.
void addKeyringNote(QBoxLayout &layout, bool keyringAvailable, QWidget *parent)
{
    // A warning row is added only when `noKeyringNote` returns a note for this keyring state;
    // otherwise the layout is left untouched. The object name lets the row be found later with
    // `findChild`.
    if (const std::optional<std::string> note = noKeyringNote(keyringAvailable)) {
        QWidget *row = fieldWarningRow(qtext(*note), parent);
        row->setObjectName(QStringLiteral("noKeyringNote"));
        layout.addWidget(row);
    }
}

// Titles come out in the same order as `types`, so a segment index can be mapped straight back
// through `.at(index)` on the same list. The pickers below depend on that.
QStringList authTitles(const std::vector<AuthType> &types)
{
    QStringList titles;
    for (const AuthType type : types)
        titles << qtext(std::string(rawValue(type)));
    return titles;
}

// A switch with a symbol and a caption beside it.
QWidget *toggleRow(SwitchToggle *toggle, SymbolView *symbol, QWidget *label, QWidget *parent)
{
    // The caption gets stretch factor 1, so it takes all leftover width while the switch and
    // symbol keep their natural sizes.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(toggle);
    layout->addWidget(symbol);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// ---- Parsing mode

ParsingModeSection::ParsingModeSection(StateEditor edit, QWidget *parent)
    : SheetPart(std::move(edit), parent)
{
    // Segment titles follow the order of `fileWatchModeTexts()`, so index i in the `activated`
    // handler picks entry i. An index outside the list makes `.at` throw.
    auto *layout = column(this, 12);
    QStringList titles;
    for (const FileWatchModeText &mode : fileWatchModeTexts())
        titles << qtext(std::string(mode.title));
    m_modes = new SegmentedControl(titles, this);
    m_modes->setObjectName(QStringLiteral("parsingModePicker"));
    connect(m_modes, &SegmentedControl::activated, this, [this](int index) {
        const FileWatchParsingMode mode = fileWatchModeTexts().at(std::size_t(index)).mode;
        this->edit([mode](CardEditorState &s) { s.fileWatchParsingMode = mode; });
    });
    layout->addWidget(m_modes);
    // Empty here; `refresh` fills it with the description of whichever mode matches the state.
    m_description = new ToneLabel(QString(), systemColor(SystemColor::secondary), 11, QFont::Normal, this);
    layout->addWidget(m_description);

    // Line-limit controls. `refresh` shows them only in raw mode.
    m_lineLimitBlock = new QWidget(this);
    auto *limit = column(m_lineLimitBlock, 4);
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(fieldCaption(tr("Line Limit")));
    limitRow->addStretch(1);
    m_lineLimit = new MenuPicker(m_lineLimitBlock);
    m_lineLimit->setObjectName(QStringLiteral("lineLimitPicker"));
    m_lineLimit->setFixedWidth(120);
    // Each menu entry carries its numeric value as a `qint64` in a `QVariant`. `activated` hands
    // that variant back, and `lineLimitFromMenu` turns it into the stored limit.
    std::vector<MenuPicker::Entry> entries;
    for (const LineLimitEntry &entry : lineLimitEntries())
        entries.push_back({ qtext(std::string(entry.label)), QVariant::fromValue(qint64(entry.value)) });
    m_lineLimit->setEntries(std::move(entries));
    connect(m_lineLimit, &MenuPicker::activated, this, [this](const QVariant &value) {
        this->edit([&](CardEditorState &s) { s.fileWatchLineLimit = lineLimitFromMenu(value.toLongLong()); });
    });
    limitRow->addWidget(m_lineLimit);
    limit->addLayout(limitRow);
    m_lineLimitCaption = helpText(QString(), 10);
    limit->addWidget(m_lineLimitCaption);
    layout->addWidget(m_lineLimitBlock);

    m_jsonPathBlock = new QWidget(this);
    auto *path = column(m_jsonPathBlock, 6);
    path->addWidget(fieldCaption(tr("JSONPath Expression")));
    // The callback writes the field's text into `fileWatchJsonPath`. It is built with `formField`
    // like every text field in this file.
    m_jsonPath = formField(QStringLiteral("$.data.value"), QStringLiteral("fileJsonPathField"),
                           [this](const std::string &text) {
                               this->edit([&](CardEditorState &s) { s.fileWatchJsonPath = text; });
                           });
    m_jsonPath->setFont(fixedPitchFont(11, QFont::Normal));
    path->addWidget(m_jsonPath);
    path->addWidget(helpText(tr("Extract a specific value from JSON file"), 10));
    layout->addWidget(m_jsonPathBlock);

    // Shown only in items mode. It holds a fixed sample of the expected JSON shape.
    m_itemsBlock = new QWidget(this);
    auto *items = column(m_itemsBlock, 6);
    items->addWidget(new ToneLabel(tr("Expected JSON format:"), systemColor(SystemColor::secondary), 11));
    auto *sample = new QLabel(
        QStringLiteral(R"({"items": [{"title": "...", "type": "string", "value": "..."}]})"), m_itemsBlock);
    // Plain-text format keeps the sample's braces and quotes from being taken as rich text.
    sample->setTextFormat(Qt::PlainText);
    sample->setWordWrap(true);
    sample->setFont(fixedPitchFont(10, QFont::Normal));
    sample->setMargin(8);
    items->addWidget(sample);
    layout->addWidget(m_itemsBlock);
}

// Finds the mode entry that matches the state and selects it. If no entry matches, the picker and
// description keep whatever they showed before.
void ParsingModeSection::refresh(const CardEditorState &state)
{
    const auto &modes = fileWatchModeTexts();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].mode != state.fileWatchParsingMode)
            continue;
        m_modes->setCurrentIndex(int(i));
        m_description->setText(qtext(std::string(modes[i].description)));
    }
    // At most one of the three blocks is visible at a time. Each is tied to one mode, and a mode
    // other than raw, jsonPath or items hides all three.
    m_lineLimitBlock->setVisible(state.fileWatchParsingMode == FileWatchParsingMode::raw);
    m_jsonPathBlock->setVisible(state.fileWatchParsingMode == FileWatchParsingMode::jsonPath);
    m_itemsBlock->setVisible(state.fileWatchParsingMode == FileWatchParsingMode::items);
    // The stored limit is mapped to its menu value before display. The label uses `tr` plural
    // handling, so a value of 100 shows as "100 lines".
    const std::int64_t limit = lineLimitMenuValue(state.fileWatchLineLimit);
    m_lineLimit->setValue(QVariant::fromValue(qint64(limit)), tr("%n lines", nullptr, int(limit)));
    m_lineLimitCaption->setText(qtext(quillpane::lineLimitCaption(state.fileWatchLineLimit)));
    // Brings the path field in line with the stored expression after any state change.
    syncText(m_jsonPath, state.fileWatchJsonPath);
}

// ---- Cloud sync

CloudSyncSection::CloudSyncSection(StateEditor edit, QWidget *parent)
    : SheetPart(std::move(edit), parent)
{
    // Zero spacing, since the section holds a single toggle row.
    auto *layout = column(this, 0);
    m_toggle = new SwitchToggle(tr("Sync to Cloud"), this);
    m_toggle->setObjectName(QStringLiteral("syncToCloudToggle"));
    // `clicked` fires only on user interaction, not on `setChecked`. So `refresh` can set the
    // switch without feeding a new edit back into the state.
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this](bool on) { this->edit([on](CardEditorState &s) { s.syncToCloud = on; }); });
    m_icon = new SymbolView("cloud", 16, systemColor(SystemColor::secondary), this);
    auto *texts = new QWidget(this);
    auto *textColumn = column(texts, 2);
    textColumn->addWidget(new ToneLabel(tr("Sync to Cloud"), systemColor(SystemColor::primary), 13, QFont::Medium));
    m_caption = new ToneLabel(QString(), systemColor(SystemColor::secondary), 11);
    textColumn->addWidget(m_caption);
    layout->addWidget(toggleRow(m_toggle, m_icon, texts, this));
}

// The icon shape, its colour and the caption all follow `syncToCloud`. Filled blue cloud when on,
// outlined secondary cloud when off.
void CloudSyncSection::refresh(const CardEditorState &state)
{
    m_toggle->setChecked(state.syncToCloud);
    m_icon->setSymbol(state.syncToCloud ? "cloud.fill" : "cloud");
    m_icon->setColor(systemColor(state.syncToCloud ? SystemColor::blue : SystemColor::secondary));
    m_caption->setText(state.syncToCloud ? tr("Push data will propagate to other devices")
                                         : tr("Data stays on this computer only"));
}

// ---- Menu bar appearance

class ColorSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    // `chip` draws a rounded text label and is used for the empty-name entry such as "None" or
    // "Auto". `badge` draws a disc in the named colour. `text` draws a white or black disc.
    enum class Kind { chip, badge, text };

    // The visible text falls back to the colour name when no chip text is given, and the tooltip
    // repeats it. Being checkable lets `refresh` mark the swatch that matches the state.
    ColorSwatch(Kind kind, std::string name, const QString &chipText, QWidget *parent)
        : QAbstractButton(parent)
        , m_kind(kind)
        , m_name(std::move(name))
    {
        setCheckable(true);
        setText(chipText.isEmpty() ? qtext(m_name) : chipText);
        setToolTip(text());
        setFont(scaledFont(11, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }

    // A chip is its text size plus 16 horizontally and 8 vertically. For example, a 40×14 text
    // gives 56×22, matching the 22×22 discs beside it.
    QSize sizeHint() const override
    {
        if (m_kind == Kind::chip)
            return fontMetrics().size(0, text()) + QSize(16, 8);
        return { 22, 22 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
        const QColor accent = palette().color(QPalette::Highlight);
        // Insetting the drawing box by 1px keeps the 2px selection pens from being clipped at the
        // widget edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        switch (m_kind) {
        // Checked chips are filled with the palette highlight and drawn in white text. Unchecked
        // chips are transparent with secondary text, inside a faint outline.
        case Kind::chip:
            painter.setPen(QPen(withAlpha(primary, 0.1), 1));
            painter.setBrush(isChecked() ? accent : Qt::transparent);
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(isChecked() ? QColor(Qt::white) : resolvedColor(systemColor(SystemColor::secondary), *this));
            painter.drawText(rect(), Qt::AlignCenter, text());
            break;
        // The fill comes from `colorFromName(m_name)`, and a 2px primary ring marks the checked
        // swatch.
        case Kind::badge:
            painter.setPen(isChecked() ? QPen(primary, 2) : Qt::NoPen);
            painter.setBrush(resolvedColor(systemColor(colorFromName(m_name)), *this));
            painter.drawEllipse(box);
            break;
        case Kind::text:
            painter.setPen(isChecked() ? QPen(accent, 2) : QPen(withAlpha(primary, 0.2), 1));
            // Any name other than "white" is drawn as a black disc.
            painter.setBrush(m_name == "white" ? QColor(Qt::white) : QColor(Qt::black));
            painter.drawEllipse(box);
            break;
        }
    }

private:
    Kind m_kind;
    std::string m_name;
};

// Two toggles, then two rows of colour swatches whose visibility depends on the toggle and badge
// choice (see `refresh`).
MenuBarAppearanceSection::MenuBarAppearanceSection(StateEditor edit, QWidget *parent)
    : SheetPart(std::move(edit), parent)
{
    auto *layout = column(this, 12);
    layout->addWidget(new ToneLabel(tr("Default settings for the tray display"), systemColor(SystemColor::secondary), 11));
    m_menuBar = new SwitchToggle(tr("Show in the tray by default"), this);
    m_menuBar->setObjectName(QStringLiteral("defaultMenuBarToggle"));
    connect(m_menuBar, &QAbstractButton::clicked, this,
            [this](bool on) { this->edit([on](CardEditorState &s) { s.defaultMenuBar = on; }); });
    layout->addWidget(toggleRow(m_menuBar, new SymbolView("menubar.rectangle", 14, systemColor(SystemColor::secondary)),
                                new ToneLabel(tr("Show in the tray by default"), systemColor(SystemColor::primary), 13),
                                this));
    m_notch = new SwitchToggle(tr("Show in notch panel"), this);
    m_notch->setObjectName(QStringLiteral("showInNotchToggle"));
    connect(m_notch, &QAbstractButton::clicked, this,
            [this](bool on) { this->edit([on](CardEditorState &s) { s.showInNotch = on; }); });
    layout->addWidget(toggleRow(
        m_notch, new SymbolView("rectangle.topthird.inset.filled", 14, systemColor(SystemColor::secondary)),
        new ToneLabel(tr("Show in notch panel"), systemColor(SystemColor::primary), 13), this));

    // Builds one captioned row of swatches and appends it to the section. The empty name always
    // becomes a chip labelled `emptyLabel`; other names use `kind`. Clicking a swatch writes its
    // name into the state member named by `field`. Each swatch is also stored in `swatches` under
    // its name, so `refresh` and the swatch accessors can find it. A repeated name would replace
    // the earlier map entry.
    const auto block = [this, layout](const QString &caption, const std::vector<std::string> &names,
                                      const QString &emptyLabel, ColorSwatch::Kind kind,
                                      std::map<std::string, ColorSwatch *> &swatches,
                                      std::string CardEditorState::*field) {
        auto *widget = new QWidget(this);
        auto *col = column(widget, 6);
        col->addWidget(fieldCaption(caption));
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const std::string &name : names) {
            auto *swatch = new ColorSwatch(name.empty() ? ColorSwatch::Kind::chip : kind, name,
                                           name.empty() ? emptyLabel : QString(), widget);
            connect(swatch, &QAbstractButton::clicked, this,
                    [this, name, field] { this->edit([&](CardEditorState &s) { s.*field = name; }); });
            row->addWidget(swatch);
            swatches[name] = swatch;
        }
        row->addStretch(1);
        col->addLayout(row);
        layout->addWidget(widget);
        return widget;
    };
    // The leading "" yields the "None" chip, meaning no badge colour.
    m_badgeBlock = block(tr("Default Badge Color"), { "", "green", "red", "orange", "blue", "purple" }, tr("None"),
                         ColorSwatch::Kind::badge, m_badges, &CardEditorState::defaultMenuBarBackground);
    m_badgeBlock->setObjectName(QStringLiteral("badgeColorBlock"));
    m_textBlock = block(tr("Default Text Color"), { "", "white", "black" }, tr("Auto"), ColorSwatch::Kind::text,
                        m_texts, &CardEditorState::defaultMenuBarTextColor);
    m_textBlock->setObjectName(QStringLiteral("textColorBlock"));
}

// Returns null for any name that was not in the badge list.
QAbstractButton *MenuBarAppearanceSection::badgeSwatch(const std::string &name) const
{
    const auto it = m_badges.find(name);
    return it == m_badges.end() ? nullptr : it->second;
}

QAbstractButton *MenuBarAppearanceSection::textSwatch(const std::string &name) const
{
    const auto it = m_texts.find(name);
    return it == m_texts.end() ? nullptr : it->second;
}

// The text-colour row appears only when tray display is on and a badge colour is chosen. In each
// map, exactly the swatch whose name equals the stored value is checked. A stored name not in the
// list leaves all of them unchecked.
void MenuBarAppearanceSection::refresh(const CardEditorState &state)
{
    m_menuBar->setChecked(state.defaultMenuBar);
    m_notch->setChecked(state.showInNotch);
    m_badgeBlock->setVisible(state.defaultMenuBar);
    m_textBlock->setVisible(state.defaultMenuBar && !state.defaultMenuBarBackground.empty());
    for (const auto &[name, swatch] : m_badges)
        swatch->setChecked(name == state.defaultMenuBarBackground);
    for (const auto &[name, swatch] : m_texts)
        swatch->setChecked(name == state.defaultMenuBarTextColor);
}

// ---- Request authentication

AuthenticationSection::AuthenticationSection(StateEditor edit, std::set<std::string> workerHosts,
                                             bool keyringAvailable, QWidget *parent)
    : SheetPart(std::move(edit), parent)
    , m_hosts(std::move(workerHosts))
    , m_keyringAvailable(keyringAvailable)
{
    // Kept as a member so `rebuild` can append the field group below the picker.
    m_column = column(this, 12);
    m_picker = new SegmentedControl(authTitles(allAuthTypes()), this);
    m_picker->setObjectName(QStringLiteral("authTypePicker"));
    connect(m_picker, &SegmentedControl::activated, this, [this](int index) {
        // Segment indexes follow `allAuthTypes()` because `authTitles` was built from the same
        // list.
        const AuthType type = allAuthTypes().at(std::size_t(index));
        this->edit([type](CardEditorState &s) { s.authType = type; });
    });
    m_column->addWidget(m_picker);
}

// Looks the field up by object name inside the current group. Returns null before the first
// rebuild, or when the current auth type has no such field.
QLineEdit *AuthenticationSection::field(const QString &name) const
{
    return m_group ? m_group->findChild<QLineEdit *>(name) : nullptr;
}

void AuthenticationSection::rebuild(const CardEditorState &state)
{
    // The picker's segment sent the change, not the group: it can go at once.
    delete m_group;
    // `m_tokenWarning` and `m_tokenBlock` lived inside the deleted group, so both are cleared.
    // Only the OAuth2 branch sets them again.
    m_group = new QWidget(this);
    m_group->setObjectName(QStringLiteral("authFields"));
    m_tokenWarning = nullptr;
    m_tokenBlock = nullptr;
    auto *group = column(m_group, 10);
    // Creates a text field parented to the group whose edits go to the state member named by
    // `field`. `secret` defaults to false.
    const auto text = [this](const QString &placeholder, const QString &name,
                             std::string CardEditorState::*field, bool secret = false) {
        return formField(placeholder, name, [this, field](const std::string &t) {
            this->edit([&](CardEditorState &s) { s.*field = t; });
        }, secret, m_group);
    };
    switch (state.authType) {
    case AuthType::none: {
        group->addWidget(new InfoRow("lock.open", systemColor(SystemColor::secondary), tr("No authentication required"),
                                     m_group));
        // The worker note is shown only when `requestAuthWorkerNote` returns one for the
        // configured hosts.
        if (const std::optional<std::string> note = requestAuthWorkerNote(m_hosts)) {
            auto *label = new ToneLabel(qtext(*note), systemColor(SystemColor::secondary), 11, QFont::Normal, m_group);
            label->setObjectName(QStringLiteral("workerNote"));
            label->setWordWrap(true);
            group->addWidget(label);
        }
        break;
    }
    case AuthType::basic:
        addLabelledField(*group, tr("Username"), text(tr("Enter username"), QStringLiteral("basicUsername"),
                                                      &CardEditorState::basicUsername));
        addLabelledField(*group, tr("Password"), text(tr("Enter password"), QStringLiteral("basicPassword"),
                                                      &CardEditorState::basicPassword, true));
        addKeyringNote(*group, m_keyringAvailable, m_group);
        break;
    case AuthType::bearer: {
        addLabelledField(*group, tr("Bearer Token"), text(tr("Enter token"), QStringLiteral("bearerToken"),
                                                          &CardEditorState::bearerToken, true));
        addKeyringNote(*group, m_keyringAvailable, m_group);
        group->addWidget(helpText(tr("Token will be sent as: Authorization: Bearer <token>"), 10));
        break;
    }
    case AuthType::oauth2: {
        // The token URL gets its own sub-layout so the validation warning that `refresh` adds
        // lands directly under that field, not at the end of the group.
        m_tokenBlock = new QVBoxLayout;
        m_tokenBlock->setSpacing(6);
        m_tokenBlock->addWidget(fieldCaption(tr("Token URL")));
        m_tokenBlock->addWidget(text(QStringLiteral("https://auth.example.com/oauth/token"),
                                     QStringLiteral("oauth2TokenURL"), &CardEditorState::oauth2TokenURL));
        group->addLayout(m_tokenBlock);
        addLabelledField(*group, tr("Client ID"), text(QStringLiteral("your-client-id"),
                                                       QStringLiteral("oauth2ClientId"), &CardEditorState::oauth2ClientId));
        addLabelledField(*group, tr("Client Secret"),
                         text(tr("Enter client secret"), QStringLiteral("oauth2ClientSecret"),
                              &CardEditorState::oauth2ClientSecret, true));
        addKeyringNote(*group, m_keyringAvailable, m_group);
        addLabelledField(*group, tr("Scopes (optional)"),
                         text(tr("read write (space-separated)"), QStringLiteral("oauth2Scopes"),
                              &CardEditorState::oauth2Scopes));
        group->addWidget(helpText(tr("Space-separated list of OAuth2 scopes"), 10));
        addLabelledField(*group, tr("Audience (optional)"),
                         text(QStringLiteral("https://api.example.com"), QStringLiteral("oauth2Audience"),
                              &CardEditorState::oauth2Audience));
        group->addWidget(helpText(tr("API identifier (required by some providers like Auth0)"), 10));
        auto *info = new InfoRow("info.circle", systemColor(SystemColor::blue),
                                 tr("Uses OAuth2 Client Credentials flow. Tokens are automatically refreshed."),
                                 m_group);
        info->setObjectName(QStringLiteral("oauth2InfoRow"));
        group->addWidget(info);
        break;
    }
    }
    // Recording the type means later refreshes with the same type keep these widgets, so typing in
    // a field never recreates it.
    m_column->addWidget(m_group);
    m_builtFor = state.authType;
}

// Order matters here. `rebuild` must run before the `syncText` calls, or `field()` would search
// the old group, or no group at all.
void AuthenticationSection::refresh(const CardEditorState &state)
{
    m_picker->setCurrentIndex(authSegmentIndex(state.authType, allAuthTypes()));
    if (m_builtFor != state.authType)
        rebuild(state);
    if (state.authType == AuthType::basic) {
        syncText(field(QStringLiteral("basicUsername")), state.basicUsername);
        syncText(field(QStringLiteral("basicPassword")), state.basicPassword);
    } else if (state.authType == AuthType::bearer) {
        syncText(field(QStringLiteral("bearerToken")), state.bearerToken);
    } else if (state.authType == AuthType::oauth2) {
        syncText(field(QStringLiteral("oauth2TokenURL")), state.oauth2TokenURL);
        syncText(field(QStringLiteral("oauth2ClientId")), state.oauth2ClientId);
        syncText(field(QStringLiteral("oauth2ClientSecret")), state.oauth2ClientSecret);
        syncText(field(QStringLiteral("oauth2Scopes")), state.oauth2Scopes);
        syncText(field(QStringLiteral("oauth2Audience")), state.oauth2Audience);
        // The warning is recreated on each refresh. Any previous one is deleted, and a new row is
        // added only when the token URL fails validation. Deleting null does nothing.
        const std::optional<std::string> message = urlValidationMessage(state.oauth2TokenURL, "Token URL");
        delete m_tokenWarning;
        m_tokenWarning = nullptr;
        if (message) {
            m_tokenWarning = fieldWarningRow(qtext(*message), m_group);
            m_tokenWarning->setObjectName(QStringLiteral("tokenURLWarning"));
            m_tokenBlock->addWidget(m_tokenWarning);
        }
    }
}

// ---- Action authentication

ActionAuthenticationSection::ActionAuthenticationSection(StateEditor edit, std::set<std::string> workerHosts,
                                                         bool keyringAvailable, QWidget *parent)
    : SheetPart(std::move(edit), parent)
    , m_keyringAvailable(keyringAvailable)
{
    // Help text comes first, then an optional worker note, the picker, and the field group that
    // `rebuild` appends.
    m_column = column(this, 12);
    m_help = new ToneLabel(QString(), systemColor(SystemColor::secondary), 11, QFont::Normal, this);
    m_help->setObjectName(QStringLiteral("actionAuthHelp"));
    m_help->setWordWrap(true);
    m_column->addWidget(m_help);
    // The note is added only when `actionAuthWorkerNote` returns one. Otherwise `m_note` is not
    // set here, and `refresh` checks it before use.
    if (const std::optional<std::string> note = actionAuthWorkerNote(workerHosts)) {
        auto *label = new ToneLabel(qtext(*note), systemColor(SystemColor::secondary), 11, QFont::Normal, this);
        label->setObjectName(QStringLiteral("actionWorkerNote"));
        label->setWordWrap(true);
        m_note = label;
        m_column->addWidget(m_note);
    }
    m_picker = new SegmentedControl(authTitles(actionAuthTypes()), this);
    m_picker->setObjectName(QStringLiteral("actionAuthTypePicker"));
    connect(m_picker, &SegmentedControl::activated, this, [this](int index) {
        // Indexes map through `actionAuthTypes()`, the same list that produced the segment titles.
        const AuthType type = actionAuthTypes().at(std::size_t(index));
        this->edit([type](CardEditorState &s) { s.actionAuthType = type; });
    });
    m_column->addWidget(m_picker);
}

QLineEdit *ActionAuthenticationSection::field(const QString &name) const
{
    return m_group ? m_group->findChild<QLineEdit *>(name) : nullptr;
}

// Only basic and bearer add fields. Any other action auth type leaves the new group empty.
void ActionAuthenticationSection::rebuild(const CardEditorState &state)
{
    // The picker's segment sent the change, not the group: it can go at once.
    delete m_group;
    m_group = new QWidget(this);
    m_group->setObjectName(QStringLiteral("actionAuthFields"));
    auto *group = column(m_group, 8);
    const auto text = [this](const QString &placeholder, const QString &name,
                             std::string CardEditorState::*field, bool secret) {
        return formField(placeholder, name, [this, field](const std::string &t) {
            this->edit([&](CardEditorState &s) { s.*field = t; });
        }, secret, m_group);
    };
    if (state.actionAuthType == AuthType::basic) {
        addLabelledField(*group, tr("Username"),
                         text(tr("Enter username"), QStringLiteral("actionBasicUsername"),
                              &CardEditorState::actionBasicUsername, false), 4, 11);
        addLabelledField(*group, tr("Password"),
                         text(tr("Enter password"), QStringLiteral("actionBasicPassword"),
                              &CardEditorState::actionBasicPassword, true), 4, 11);
        addKeyringNote(*group, m_keyringAvailable, m_group);
    } else if (state.actionAuthType == AuthType::bearer) {
        addLabelledField(*group, tr("Token"),
                         text(tr("Enter token"), QStringLiteral("actionBearerToken"),
                              &CardEditorState::actionBearerToken, true), 4, 11);
        addKeyringNote(*group, m_keyringAvailable, m_group);
    }
    m_column->addWidget(m_group);
    m_builtFor = state.actionAuthType;
}

// The help text is derived from the whole state, so it is reset on every refresh. The worker note
// is visible only while no action authentication is chosen.
void ActionAuthenticationSection::refresh(const CardEditorState &state)
{
    m_help->setText(qtext(std::string(actionAuthHelpText(state))));
    if (m_note)
        m_note->setVisible(state.actionAuthType == AuthType::none);
    m_picker->setCurrentIndex(authSegmentIndex(state.actionAuthType, actionAuthTypes()));
    // Rebuilding before syncing lets `field()` find the newly created fields for the current type.
    if (m_builtFor != state.actionAuthType)
        rebuild(state);
    if (state.actionAuthType == AuthType::basic) {
        syncText(field(QStringLiteral("actionBasicUsername")), state.actionBasicUsername);
        syncText(field(QStringLiteral("actionBasicPassword")), state.actionBasicPassword);
    } else if (state.actionAuthType == AuthType::bearer) {
        syncText(field(QStringLiteral("actionBearerToken")), state.actionBearerToken);
    }
}

} // namespace quillpane

#include "OptionSections.moc"
