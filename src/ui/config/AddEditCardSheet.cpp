/*
 * Builds the sheet's widgets once in the constructor, then keeps them in step with one
 * CardEditorState. Every control writes through editState, which applies the change and calls
 * refresh. refresh recomputes which sections show, checks the current category and source tiles,
 * hands the state to each registered part, and sets the save button and error banner. buildForm
 * fills m_sections, m_bodies and m_parts, which refresh and the accessors read, so refresh can
 * only run once they exist. Each show applies the appear defaults and may read an OAuth2 client
 * secret on a later turn of the event loop; saving builds the card from the state against every
 * existing card.
 */
#include "ui/config/AddEditCardSheet.h"

#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "platform/RunLater.h"
#include "platform/Scheduler.h"
#include "sources/OAuth2TokenManager.h"
#include "ui/config/CardCategoryButton.h"
#include "ui/config/CardEditorBuild.h"
#include "ui/config/PullSourceButton.h"
#include "ui/config/OptionSections.h"
#include "ui/config/PushEndpointsSection.h"
#include "ui/config/PushIdentifier.h"
#include "ui/config/SourceFields.h"
#include "ui/rules/DisplayRulesSection.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/GradientIconTile.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// Converts a string_view to a QString as UTF-8 with an explicit length, so the view need not end
// in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The error banner's ground: orange at 10 % across the sheet.
class BannerFrame : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is resolved against this widget, so the banner follows the current palette
        // each time it paints.
        painter.fillRect(rect(), withAlpha(resolvedColor(systemColor(SystemColor::orange), *this), 0.1));
    }
};

// A caption above a control, in the secondary colour.
ToneLabel *caption(const QString &text)
{
    return new ToneLabel(text, systemColor(SystemColor::secondary), 12, QFont::Medium);
}

} // namespace

// m_state is built from m_config, which works only because m_config is declared before m_state and
// so already holds the moved-in config when loadCardEditorState runs.
AddEditCardSheet::AddEditCardSheet(const Services &services, std::optional<CardConfig> config,
                                   std::function<void(const CardConfig &)> onSave, std::function<void()> onCancel,
                                   QWidget *parent)
    : QDialog(parent)
    , m_services(services)
    , m_keyringAvailable(!services.keyringAvailable || services.keyringAvailable())
    , m_config(std::move(config))
    , m_onSave(std::move(onSave))
    , m_onCancel(std::move(onCancel))
    , m_state(loadCardEditorState(m_config))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(isEditing() ? tr("Edit Card") : tr("Add Card"));
    setFixedSize(kWidth, kHeight);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    // Top to bottom: header, divider, form, banner, divider, footer. Only the form has stretch 1,
    // so in the fixed 520 by 720 sheet it takes whatever height the other rows leave, including
    // the room the banner gives back when hidden.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());
    stack->addWidget(new ChromeDivider(this));
    stack->addWidget(buildForm(), 1);
    stack->addWidget(buildBanner());
    stack->addWidget(new ChromeDivider(this));
    stack->addWidget(buildFooter());

    // Signing in or out shows or hides the cloud section at once.
    connect(&m_services.settings, &SettingsManager::apiTokenChanged, this, &AddEditCardSheet::refresh);
    // Must come last: refresh dereferences m_save, m_banner, m_name, the tile maps and the source
    // rows, which exist only after every build step above.
    refresh();
}

AddEditCardSheet::~AddEditCardSheet() = default;

QWidget *AddEditCardSheet::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);
    // A 32-point purple tile with a white symbol.
    row->addWidget(new GradientIconTile(isEditing() ? "pencil" : "plus", SystemColor::purple, 32, 14, header));
    auto *title = new ToneLabel(isEditing() ? tr("Edit Card") : tr("Add Card"), systemColor(SystemColor::primary),
                                17, QFont::Bold, header);
    title->setObjectName(QStringLiteral("titleLabel"));
    row->addWidget(title);
    row->addStretch(1);
    m_close = closeButtonIcon(22, tr("Close"), header);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { reject(); });
    row->addWidget(m_close);
    return header;
}

// Returns the card. Through `body` it hands back the inner layout with the given spacing, which
// sits 16 points below the header row when there is one. `body` must not be null.
QWidget *AddEditCardSheet::buildSectionCard(const QString &title, QVBoxLayout **body, int spacing)
{
    auto *content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // An empty title leaves out the header row, for sections whose blocks draw their own title
    // line.
    if (!title.isEmpty())
        column->addWidget(new SettingsCardHeader(title, content));
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(spacing);
    column->addLayout(inner);
    *body = inner;
    return new SettingsCard(content);
}

QWidget *AddEditCardSheet::buildForm()
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar always shows, so the column's width stays the same when sections appear or
    // disappear and the content crosses the sheet's height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setBackgroundRole(QPalette::Base);
    auto *column = new QWidget;
    column->setBackgroundRole(QPalette::Base);
    auto *sections = new QVBoxLayout(column);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(20);

    // This array alone sets the order of the sections on screen; each entry is built once, and
    // std::map m_sections keeps them keyed by section, not by this order.
    const SheetSection order[] = {
        SheetSection::cardType,        SheetSection::cardDetails,          SheetSection::pushEndpoints,
        SheetSection::cloudSync,       SheetSection::menuBarAppearance,    SheetSection::parsingMode,
        SheetSection::authentication,  SheetSection::actionAuthentication, SheetSection::customHeaders,
        SheetSection::responseExtraction, SheetSection::displayRules,
    };
    // Two passes per section: the first switch makes its card or wrapper and, where the card's
    // inside is built here, an empty body; the second puts the section's part into that body.
    for (const SheetSection s : order) {
        QWidget *widget = nullptr;
        QVBoxLayout *body = nullptr;
        switch (s) {
        case SheetSection::cardType: widget = buildCardTypeSection(); break;
        case SheetSection::cardDetails: widget = buildCardDetailsSection(); break;
        case SheetSection::parsingMode:
        // These two share a 12-point body spacing; the default case below uses 16.
        case SheetSection::authentication: widget = buildSectionCard(qs(title(s)), &body, 12); break;
        // Their header rows carry an Add button: the blocks draw the title themselves.
        case SheetSection::customHeaders: widget = buildSectionCard(QString(), &body, 16); break;
        case SheetSection::responseExtraction: {
            // Two cards: the extractions, then the expected data format.
            widget = new QWidget;
            auto *pair = new QVBoxLayout(widget);
            pair->setContentsMargins(0, 0, 0, 0);
            pair->setSpacing(20);
            pair->addWidget(buildSectionCard(QString(), &body, 16));
            QVBoxLayout *format = nullptr;
            pair->addWidget(buildSectionCard(tr("Expected Data Format"), &format, 16));
            format->addWidget(expectedDataFormatView());
            break;
        }
        // Covers pushEndpoints, cloudSync, menuBarAppearance, actionAuthentication and
        // displayRules: a titled card with 16-point spacing.
        default: widget = buildSectionCard(qs(title(s)), &body, 16); break;
        }
        // The object name comes from the section value, so each section can be found by name.
        widget->setObjectName(qs(quillpane::objectName(s)));
        widget->setParent(column);
        sections->addWidget(widget);
        m_sections[s] = widget;
        // cardType and cardDetails store their own bodies and leave `body` null here; the check
        // keeps those entries from being overwritten with null.
        if (body)
            m_bodies[s] = body;
        // Every part reports its changes through this editor, so each change runs refresh and the
        // whole sheet follows it.
        const StateEditor edit = [this](const StateChange &change) { editState(change); };
        switch (s) {
        case SheetSection::pushEndpoints:
            // `body` is set here because pushEndpoints goes through the default case above.
            addPart(body, new PushEndpointsSection(edit, m_services.pushServer, m_services.clipboard,
                                                   m_services.scheduler));
            break;
        case SheetSection::cloudSync: addPart(body, new CloudSyncSection(edit)); break;
        case SheetSection::menuBarAppearance: addPart(body, new MenuBarAppearanceSection(edit)); break;
        case SheetSection::parsingMode: addPart(body, new ParsingModeSection(edit)); break;
        case SheetSection::authentication:
            addPart(body, new AuthenticationSection(edit, m_services.workerHosts, m_keyringAvailable));
            break;
        case SheetSection::actionAuthentication:
            addPart(body, new ActionAuthenticationSection(edit, m_services.workerHosts, m_keyringAvailable));
            break;
        case SheetSection::customHeaders: addPart(body, new CustomHeadersSection(edit)); break;
        case SheetSection::responseExtraction:
            addPart(body, new ResponseExtractionSection(edit, m_services.enforceHTTPS,
                                                        m_config ? std::optional<Uuid>(m_config->id) : std::nullopt,
                                                        m_services.jsonPathTester));
            break;
        // cardType and cardDetails already hold their controls, and displayRules is filled after
        // the loop.
        default: break;
        }
    }
    // The card's own rules; at most ten are added here.
    m_rules = new DisplayRulesSection(
        { [this] { return m_state.displayRules; },
          [this](const std::function<void(std::vector<DisplayRule> &)> &change) {
              // editState calls the lambda before it returns, so taking `change` by reference is
              // enough.
              editState([&change](CardEditorState &st) { change(st.displayRules); });
          } },
        m_state.isRemoteAPI(), 10);
    // at() finds this body because the default case always gave displayRules a titled card.
    m_bodies.at(SheetSection::displayRules)->addWidget(m_rules);
    // The trailing stretch keeps the sections at the top when together they are shorter than the
    // view.
    sections->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

// One tile per card category and one per pull source. A click only writes the choice into the
// state; refresh then checks the chosen tile and shows or hides the source row.
QWidget *AddEditCardSheet::buildCardTypeSection()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = buildSectionCard(tr("Card Type"), &body, 12);
    auto *categories = new QHBoxLayout;
    categories->setSpacing(12);
    for (const CardCategory category : allCardCategories()) {
        auto *tile = new CardCategoryButton(category);
        connect(tile, &QAbstractButton::clicked, this,
                [this, category] { editState([category](CardEditorState &s) { s.selectedCategory = category; }); });
        categories->addWidget(tile);
        m_categoryTiles[category] = tile;
    }
    body->addLayout(categories);

    // refresh shows this row only while the pull category is selected.
    m_sourceRow = new QWidget;
    auto *sourceColumn = new QVBoxLayout(m_sourceRow);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(8);
    sourceColumn->addWidget(new ToneLabel(tr("Source"), systemColor(SystemColor::secondary), 12, QFont::Normal));
    auto *sources = new QHBoxLayout;
    sources->setSpacing(8);
    for (const PullSourceType source : allPullSourceTypes()) {
        auto *tile = new PullSourceButton(source);
        connect(tile, &QAbstractButton::clicked, this,
                [this, source] { editState([source](CardEditorState &s) { s.pullSource = source; }); });
        // Stretch 1 on each tile gives all source tiles equal widths.
        sources->addWidget(tile, 1);
        m_sourceTiles[source] = tile;
    }
    sourceColumn->addLayout(sources);
    body->addWidget(m_sourceRow);
    // Stored here so sectionBody(cardType) answers; buildForm's `body` stays null for this
    // section.
    m_bodies[SheetSection::cardType] = body;
    return card;
}

QWidget *AddEditCardSheet::buildCardDetailsSection()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = buildSectionCard(tr("Card Details"), &body, 12);
    auto *nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(6);
    nameBlock->addWidget(caption(tr("Card Name")));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(tr("e.g., Server Status"));
    // Filled once from the state; later refreshes set it again only when the state's name differs.
    m_name->setText(QString::fromStdString(m_state.name));
    // The user's typing only: a text set by the sheet runs no handler.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        // `text` is taken by reference, which is enough because editState runs the change at once.
        editState([&text](CardEditorState &s) { editName(s, text.toStdString()); });
    });
    nameBlock->addWidget(m_name);
    body->addLayout(nameBlock);
    const StateEditor edit = [this](const StateChange &change) { editState(change); };
    // All four source blocks are built. refresh shows each one only while its source test holds,
    // and a hidden block's values stay in the state.
    m_pushField = addPart(body, new PushIdentifierField(edit));
    m_remoteFields = addPart(body, new RemoteApiFields(edit));
    m_fileFields = addPart(body, new FileWatchFields(edit, m_services.files));
    m_scriptFields = addPart(body, new ScriptFields(edit, m_services.files, m_services.clipboard));
    m_bodies[SheetSection::cardDetails] = body;
    return card;
}

QWidget *AddEditCardSheet::buildBanner()
{
    m_banner = new BannerFrame(this);
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(8);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill", 14, systemColor(SystemColor::orange), m_banner));
    m_errorLabel = new ToneLabel(QString(), systemColor(SystemColor::primary), 12, QFont::Normal, m_banner);
    m_errorLabel->setObjectName(QStringLiteral("errorMessage"));
    m_errorLabel->setWordWrap(true);
    row->addWidget(m_errorLabel, 1);
    // Hidden until showError sets showingError; refresh then follows that flag.
    m_banner->hide();
    return m_banner;
}

QWidget *AddEditCardSheet::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 14, 20, 14);
    m_cancel = new QPushButton(tr("Cancel"), footer);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    row->addWidget(m_cancel);
    row->addStretch(1);
    m_save = new QPushButton(isEditing() ? tr("Save Changes") : tr("Add Card"), footer);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // The save button is the dialog's default, so Return saves; refresh also turns auto-default
    // off on every other push button.
    m_save->setDefault(true);
    const QColor accent = palette().color(QPalette::Highlight);
    // The accent is read from the palette once, while the footer is built. The disabled look is
    // that accent at 40 % alpha, written as #AARRGGBB.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; "
                                         "padding: 4px 14px; } QPushButton:disabled { background: %2; }")
                              .arg(accent.name(), withAlpha(accent, 0.4).name(QColor::HexArgb)));
    connect(m_save, &QPushButton::clicked, this, &AddEditCardSheet::validateAndSave);
    row->addWidget(m_save);
    return footer;
}

// Lays the part into its section, registers it so that refresh and part<T>() reach it, and returns
// it with its own type for the caller to keep.
template<typename T> T *AddEditCardSheet::addPart(QVBoxLayout *body, T *part)
{
    body->addWidget(part);
    m_parts.push_back(part);
    return part;
}

void AddEditCardSheet::editState(const std::function<void(CardEditorState &)> &change)
{
    change(m_state);
    refresh();
}

// Walks the std::map, so the result is in section key order. It tests isHidden rather than
// isVisible, which makes it answer correctly before the sheet itself is shown.
std::vector<SheetSection> AddEditCardSheet::shownSections() const
{
    std::vector<SheetSection> shown;
    for (const auto &[s, widget] : m_sections)
        if (!widget->isHidden())
            shown.push_back(s);
    return shown;
}

// Null for a section the form never built.
QWidget *AddEditCardSheet::section(SheetSection s) const
{
    const auto it = m_sections.find(s);
    return it == m_sections.end() ? nullptr : it->second;
}

QVBoxLayout *AddEditCardSheet::sectionBody(SheetSection s) const
{
    const auto it = m_bodies.find(s);
    return it == m_bodies.end() ? nullptr : it->second;
}

// at() throws for a category that has no tile.
CardCategoryButton *AddEditCardSheet::categoryButton(CardCategory category) const
{
    return m_categoryTiles.at(category);
}

PullSourceButton *AddEditCardSheet::sourceButton(PullSourceType source) const
{
    return m_sourceTiles.at(source);
}

void AddEditCardSheet::refresh()
{
    // Which sections show depends on the state, on editing versus adding, and on the signed-in
    // state; the last one is why apiTokenChanged triggers refresh.
    const std::vector<SheetSection> visible =
        visibleSections(m_state, isEditing(), m_services.settings.isLoggedIn());
    for (const auto &[s, widget] : m_sections)
        widget->setVisible(std::find(visible.begin(), visible.end(), s) != visible.end());

    m_categoryTiles.at(m_state.selectedCategory)->setChecked(true);
    m_sourceTiles.at(m_state.pullSource)->setChecked(true);
    m_sourceRow->setVisible(m_state.selectedCategory == CardCategory::pull);
    const QString name = QString::fromStdString(m_state.name);
    // Text is set only when it differs. Typing already arrives here through textEdited, and
    // setting the same text again would move the cursor to the end mid-edit.
    if (m_name->text() != name)
        m_name->setText(name);

    m_pushField->setVisible(m_state.isPush());
    m_remoteFields->setVisible(m_state.isRemoteAPI());
    m_fileFields->setVisible(m_state.isFileWatch());
    m_scriptFields->setVisible(m_state.isScript());
    // Hidden parts are refreshed too, so a block that shows again later already matches the state.
    for (SheetPart *part : m_parts)
        part->refresh(m_state);

    // m_rules is only set once buildForm has finished.
    if (m_rules)
        m_rules->setRemoteAPI(m_state.isRemoteAPI());
    m_save->setEnabled(isSaveEnabled(m_state));
    m_errorLabel->setText(QString::fromStdString(m_state.errorMessage));
    m_banner->setVisible(m_state.showingError);
    // Return presses the save button only: no other button may take the default on focus.
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button != m_save)
            button->setAutoDefault(false);
    emit stateChanged();
}

void AddEditCardSheet::validateAndSave()
{
    // An edit keeps the card's id; a new card gets a random one, which also keys the client secret
    // stored below.
    const Uuid cardId = m_config ? m_config->id : Uuid::random();
    const CardBuildResult result =
        quillpane::buildCard(m_state, m_services.cards.cardConfigs(), cardId, m_services.enforceHTTPS, m_config);
    if (!result.ok()) {
        // Stops at the first failing check: nothing is stored and onSave is not called.
        showError(*result.error());
        return;
    }
    const CardConfig card = *result.card();
    // Stored before onSave, so the card's first fetch finds the secret; the token made with
    // the old one goes.
    if (card.source.isPull(PullMode::http) && card.authType == AuthType::oauth2) {
        m_services.oauth2.saveClientSecret(m_state.oauth2ClientSecret, cardId);
        m_services.oauth2.forgetCachedToken(cardId);
    }
    // The presenter may close and delete the sheet in onSave: nothing of it is touched after.
    if (m_onSave)
        m_onSave(card);
}

void AddEditCardSheet::showError(const std::string &message)
{
    m_state.errorMessage = message;
    m_state.showingError = true;
    refresh();
    // The QPointer lets the delayed hide do nothing if the sheet is gone by then. For example,
    // errors at 0 s and 2 s are both hidden at 3 s, the first call's hide, so the second shows for
    // only 1 s.
    QPointer<AddEditCardSheet> self(this);
    m_services.scheduler.schedule(kErrorShown, [self] {
        if (self)
            self->editState([](CardEditorState &s) { s.showingError = false; });
    });
}

void AddEditCardSheet::reject()
{
    if (m_onCancel)
        m_onCancel();
}

void AddEditCardSheet::showEvent(QShowEvent *event)
{
    // The base handler runs first; loadOnAppear then runs on every show, not only the first.
    QDialog::showEvent(event);
    loadOnAppear();
}

void AddEditCardSheet::loadOnAppear()
{
    // Fills the defaults that depend on editing versus adding and on the global default refresh
    // interval.
    editState([this](CardEditorState &s) {
        applyAppearDefaults(s, isEditing(), m_services.settings.defaultRefreshInterval());
    });
    // The code below reads m_config->id, so it relies on this test passing only when a config
    // exists.
    if (!loadsClientSecretOnAppear(m_config))
        return;
    // Read on the next turn of the event loop; a sheet closed by then reads nothing.
    QPointer<AddEditCardSheet> sheet(this);
    OAuth2TokenManager &oauth2 = m_services.oauth2;
    const Uuid cardId = m_config->id;
    // The OAuth2 manager is the context object and is captured by reference, since Services must
    // outlive the sheet.
    runLater(&oauth2, [sheet, &oauth2, cardId] {
        if (!sheet)
            return;
        const std::optional<std::string> secret = oauth2.loadClientSecret(cardId);
        // Checked again after the read, so a sheet gone by then is never touched.
        if (sheet)
            sheet->clientSecretLoaded(secret);
    });
}

void AddEditCardSheet::clientSecretLoaded(const std::optional<std::string> &secret)
{
    // A late answer never replaces what the user typed meanwhile.
    if (secret && m_state.oauth2ClientSecret.empty())
        editState([&secret](CardEditorState &s) { s.oauth2ClientSecret = *secret; });
}

} // namespace quillpane

#include "AddEditCardSheet.moc"
