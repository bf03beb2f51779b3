/*
 * Builds the settings window's fixed reference pages (Help, CLI, About) and the helpers behind
 * them. Deployment addresses come from build-time macros through DeploymentLinks::configured.
 * openableURL, supportMailURL and cliInstallScriptURL check them, and the results decide which
 * rows, sentences and buttons the CLI and About pages show. HelpSettingsView lays out cards of
 * CLIExampleRow and SchemaFieldRow built from helpCommandGroups and schemaFields, and setPort
 * later rewrites those rows in place. Each page is a QScrollArea whose one page widget holds every
 * row, so the row lookups search that widget and its descendants. Addresses open through a
 * UrlOpener pointer that may be null, and then a click does nothing.
 */
#include "ui/settings/ReferenceTabs.h"

#include "platform/Clipboard.h"
#include "platform/UrlOpener.h"
#include "ui/main/MainWindowChrome.h"
#include "ui/settings/SettingsRows.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#ifndef QUILLPANE_WEBSITE_URL
#define QUILLPANE_WEBSITE_URL ""
#endif
#ifndef QUILLPANE_PHONE_APP_URL
#define QUILLPANE_PHONE_APP_URL ""
#endif
#ifndef QUILLPANE_SUPPORT_EMAIL
#define QUILLPANE_SUPPORT_EMAIL ""
#endif
#ifndef QUILLPANE_CLI_INSTALL_URL
#define QUILLPANE_CLI_INSTALL_URL ""
#endif
#ifndef QUILLPANE_CLI_DOCS_URL
#define QUILLPANE_CLI_DOCS_URL ""
#endif
#ifndef QUILLPANE_MAKER_NAME
#define QUILLPANE_MAKER_NAME ""
#endif
#ifndef QUILLPANE_MAKER_LINE
#define QUILLPANE_MAKER_LINE ""
#endif

namespace quillpane {

// Fields are filled in declaration order: website, support e-mail, phone app, install script,
// docs, maker name, maker line. The macro order here must stay in step with DeploymentLinks.
DeploymentLinks DeploymentLinks::configured()
{
    return { QStringLiteral(QUILLPANE_WEBSITE_URL),     QStringLiteral(QUILLPANE_SUPPORT_EMAIL),
             QStringLiteral(QUILLPANE_PHONE_APP_URL),   QStringLiteral(QUILLPANE_CLI_INSTALL_URL),
             QStringLiteral(QUILLPANE_CLI_DOCS_URL),    QStringLiteral(QUILLPANE_MAKER_NAME),
             QStringLiteral(QUILLPANE_MAKER_LINE) };
}

std::optional<QUrl> openableURL(const QString &text)
{
    // The text is tried first as a deployment URL. A URL parsed that way is kept only when its
    // scheme, lower-cased, is http or https; any other scheme is refused outright rather than
    // tried as mail.
    if (const std::optional<QUrl> url = deploymentURL(text)) {
        const QString scheme = url->scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return url;
        return std::nullopt;
    }
    // Only text that deploymentURL did not accept reaches this check. It is trimmed and parsed
    // strictly, and it counts as mail only when the scheme is mailto in any case and the path
    // holds an @, so a bare mailto: is refused.
    const QUrl mail(text.trimmed(), QUrl::StrictMode);
    if (mail.isValid() && mail.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0
        && mail.path().contains(QLatin1Char('@')))
        return mail;
    return std::nullopt;
}

std::optional<QUrl> supportMailURL(const QString &address)
{
    const QString trimmed = address.trimmed();
    // Blank or all-space text gives none without any parsing.
    if (trimmed.isEmpty())
        return std::nullopt;
    // An address without the mailto: prefix gets one, checked case-insensitively, so a plain
    // address and a prefixed one end up as the same mail URL.
    return openableURL(trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                           ? trimmed
                           : QStringLiteral("mailto:") + trimmed);
}

CLITabTexts cliTabTexts(const DeploymentLinks &links)
{
    CLITabTexts texts;
    // The docs address only decides whether the sentence sending the user to GitHub is added; the
    // branch below is chosen by the install script.
    const bool docs = openableURL(links.cliDocs).has_value();
    // cliInstallScriptURL is empty for anything but an https address, so only a usable script
    // selects the installer texts. Both branches set installNote, each naming a different install
    // folder.
    if (!cliInstallScriptURL(links.cliInstallScript).empty()) {
        texts.subtitle = docs ? QStringLiteral("Install the CLI to push data from terminal. See GitHub for docs.")
                              : QStringLiteral("Install the CLI to push data from terminal.");
        texts.installNote = QStringLiteral("Installs to ~/.quillpane and adds to your PATH automatically.");
        return texts;
    }
    // No tool of the maker's to fetch: the quillpane command is the program itself, installed
    // from the folder it was built in, and pushes from a terminal are curl's.
    texts.subtitle = QStringLiteral("Push data from a terminal with curl: the Help tab has ready-made commands. "
                                    "To run quillpane from a terminal, install it from your build.");
    if (docs)
        texts.subtitle += QStringLiteral(" See GitHub for docs.");
    texts.installNote = QStringLiteral("Installs to ~/.local/bin, which must be on your PATH.");
    return texts;
}

std::string cliInstallScriptURL(const QString &text)
{
    const std::optional<QUrl> url = deploymentURL(text);
    // Anything that is not a deployment URL, or whose scheme is not exactly https, gives an empty
    // string, which callers test with empty().
    if (!url || url->scheme() != QLatin1String("https"))
        return {};
    // The percent-encoded form is returned, so the command text built from it carries no unencoded
    // characters.
    return url->toString(QUrl::FullyEncoded).toStdString();
}

// The copy handler captures the clipboard by reference, so the clipboard must outlive the row.
CLIExampleRow::CLIExampleRow(const CommandExample &example, Clipboard &clipboard, QWidget *parent)
    : QWidget(parent)
    , m_command(example.command)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new ToneLabel(QString::fromStdString(example.title), systemColor(SystemColor::secondary), 11,
                                    QFont::Medium, this));
    auto *row = new QHBoxLayout;
    m_box = codeBox(QString::fromStdString(m_command), this);
    // The box takes no text interaction from mouse or keyboard; the button beside it is the way to
    // copy.
    m_box->setTextInteractionFlags(Qt::NoTextInteraction);
    m_box->setFont(fixedPitchFont(12, QFont::Normal));
    row->addWidget(m_box, 1);
    auto *copy = new PlainSymbolButton("doc.on.doc", 10, systemColor(SystemColor::secondary), this);
    copy->setToolTip(QStringLiteral("Copy to clipboard"));
    copy->setAccessibleName(QStringLiteral("Copy to clipboard"));
    // m_command is read when the button is clicked, not when the row is built, so after setCommand
    // the button copies the new command.
    connect(copy, &QAbstractButton::clicked, this, [&clipboard, this] {
        clipboard.clear();
        clipboard.setText(m_command);
    });
    m_copy = copy;
    row->addWidget(copy, 0, Qt::AlignVCenter);
    column->addLayout(row);
}

void CLIExampleRow::setCommand(const std::string &command)
{
    // The stored command and the shown text are kept in step; the copy button uses the stored one.
    m_command = command;
    m_box->setText(QString::fromStdString(command));
}

namespace {

// One width for every row of a column, its widest text's, so the columns line up and no text
// in them is cut.
int columnWidth(const QFont &font, const char *SchemaField::*text)
{
    // Every schema field is scanned, not just this row's, for the column the member pointer picks.
    // The widest advance is rounded up and one pixel added: a widest advance of 63.2 gives 65.
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const SchemaField &field : schemaFields())
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(field.*text)));
    return int(std::ceil(widest)) + 1;
}

} // namespace

SchemaFieldRow::SchemaFieldRow(const SchemaField &field, QWidget *parent)
    : QWidget(parent)
    , m_field(QString::fromLatin1(field.field))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *name = new ToneLabel(m_field, systemColor(SystemColor::primary), 11, QFont::DemiBold, this);
    name->setFont(fixedPitchFont(12, QFont::DemiBold));
    // The name column is never narrower than 70, even when every name is shorter; the type column
    // takes its measured width as is.
    name->setFixedWidth(std::max(70, columnWidth(name->font(), &SchemaField::field)));
    row->addWidget(name, 0, Qt::AlignTop);
    auto *type = new ToneLabel(QString::fromLatin1(field.type), systemColor(SystemColor::purple), 10, QFont::Normal, this);
    type->setFont(fixedPitchFont(11, QFont::Normal));
    type->setFixedWidth(columnWidth(type->font(), &SchemaField::type));
    row->addWidget(type, 0, Qt::AlignTop);
    row->addWidget(noteLabel(QString::fromLatin1(field.description), 11, this), 1, Qt::AlignTop);
}

namespace {

// A scroll page: a column 20 (or 24) apart with a margin of 24, on the text background.
QVBoxLayout *scrollPage(QScrollArea *area, int spacing)
{
    // widgetResizable makes the page follow the viewport's width, and with no horizontal bar the
    // content must fit that width instead of scrolling sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Base);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(spacing);
    // setWidget hands the page to the area, which owns it from here on; the views reach it again
    // through widget().
    area->setWidget(page);
    return column;
}

// A 20-point semibold title over a size 13 note, with 8 below the pair before the first card.
void pageHeader(QVBoxLayout *column, const QString &title, const QString &subtitle)
{
    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 0, 0, 8);
    header->addWidget(new ToneLabel(title, systemColor(SystemColor::primary), 20, QFont::DemiBold));
    header->addWidget(noteLabel(subtitle, 13));
    column->addLayout(header);
}

// A card's content column, 16 apart, and the card holding it.
QVBoxLayout *card(QVBoxLayout *column, QWidget *page)
{
    // settingsSection fills content with the new card's inner column; the caller adds rows to that
    // column and the card goes into the page column.
    QVBoxLayout *content = nullptr;
    column->addWidget(settingsSection(content, 16, page));
    return content;
}

// The header sits at the left, and the stretch pushes the symbol to the right edge.
void titleRow(QVBoxLayout *content, const QString &title, const char *symbol, SystemColor color)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new SettingsCardHeader(title));
    row->addStretch();
    row->addWidget(new SymbolView(symbol, 12, systemColor(color)));
    content->addLayout(row);
}

// Group cards take their title symbol colour in turn by index modulo 3: group 0 is green, 1
// purple, 2 blue, and group 3 is green again.
const SystemColor kGroupColors[] = { SystemColor::green, SystemColor::purple, SystemColor::blue };

} // namespace

HelpSettingsView::HelpSettingsView(Clipboard &clipboard, std::uint16_t port, QWidget *parent)
    : QScrollArea(parent)
    , m_port(port)
{
    setObjectName(QStringLiteral("help-settings"));
    QVBoxLayout *column = scrollPage(this, 20);
    QWidget *page = widget();
    pageHeader(column, QStringLiteral("Examples & Reference"),
               QStringLiteral("Learn how to push data to Quillpane using curl, scripts, and integrations."));

    QVBoxLayout *content = card(column, page);
    content->addWidget(new SettingsCardHeader(QStringLiteral("HTTP Endpoint")));
    auto *endpoint = new QVBoxLayout;
    endpoint->setSpacing(8);
    auto *line = new ToneLabel(helpEndpointLine(port), systemColor(SystemColor::primary), 13, QFont::Medium);
    // Kept so that setPort can rewrite the endpoint line in place.
    m_endpoint = line;
    line->setFont(fixedPitchFont(14, QFont::Medium));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    endpoint->addWidget(line);
    endpoint->addWidget(
        noteLabel(QStringLiteral("Replace {card-name} with your card's identifier. Send JSON body with your data.")));
    content->addLayout(endpoint);
    auto *note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(new SymbolView("info.circle", 10, systemColor(SystemColor::blue)), 0, Qt::AlignTop);
    note->addWidget(noteLabel(QStringLiteral("Make sure the Local Push Server is enabled in General settings.")), 1);
    content->addLayout(note);

    // Groups and their examples are built for this port. setPort rebuilds them for a new port and
    // relies on them coming back in the same order.
    const std::vector<CommandGroup> groups = helpCommandGroups(port);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const CommandGroup &group = groups[i];
        // Each group gets its own card, and content is repointed to it for that group's rows.
        content = card(column, page);
        titleRow(content, QString::fromLatin1(group.title), group.symbol, kGroupColors[i % 3]);
        // The agents group is recognised by its exact title text. It alone gets the intro note
        // and, after its rows, a divider and an italic tip.
        const bool agents = QLatin1String(group.title) == QLatin1String("AI Coding Agents");
        if (agents)
            content->addWidget(noteLabel(
                QStringLiteral("Integrate with AI coding assistants to track their progress in real-time.")));
        auto *rows = new QVBoxLayout;
        rows->setSpacing(12);
        for (const CommandExample &example : group.examples)
            rows->addWidget(new CLIExampleRow(example, clipboard));
        content->addLayout(rows);
        if (agents) {
            content->addWidget(new ChromeDivider);
            ToneLabel *tip = noteLabel(QStringLiteral("Tip: Add these curl commands to your agent's hooks or post-task scripts."));
            // The tip keeps the note's font and only turns on italics.
            QFont italic = tip->font();
            italic.setItalic(true);
            tip->setFont(italic);
            content->addWidget(tip);
        }
    }

    content = card(column, page);
    content->addWidget(new SettingsCardHeader(QStringLiteral("JSON Schema Reference")));
    auto *fields = new QVBoxLayout;
    fields->setSpacing(8);
    for (const SchemaField &field : schemaFields())
        fields->addWidget(new SchemaFieldRow(field));
    content->addLayout(fields);
    // The stretch keeps the cards at the top when the page is taller than its content.
    column->addStretch();
}

void HelpSettingsView::setPort(std::uint16_t port)
{
    // A repeated port changes nothing and skips rebuilding the groups.
    if (port == m_port)
        return;
    m_port = port;
    m_endpoint->setText(helpEndpointLine(port));
    // Rows are matched to the new examples by position, in the order findChildren lists them,
    // which has to be the order they were created in. Examples past the last row are skipped, and
    // rows past the last example keep their old commands.
    const QList<CLIExampleRow *> rows = exampleRows();
    qsizetype index = 0;
    for (const CommandGroup &group : helpCommandGroups(port))
        for (const CommandExample &example : group.examples)
            if (index < rows.size())
                rows[index++]->setCommand(example.command);
}

QList<CLIExampleRow *> HelpSettingsView::exampleRows() const
{
    // The search is recursive from the page, so rows inside every card are found.
    return widget()->findChildren<CLIExampleRow *>();
}

QList<SchemaFieldRow *> HelpSettingsView::schemaRows() const
{
    return widget()->findChildren<SchemaFieldRow *>();
}

CLISettingsView::CLISettingsView(const DeploymentLinks &links, Clipboard &clipboard, UrlOpener *opener,
                                 QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("cli-settings"));
    QVBoxLayout *column = scrollPage(this, 20);
    // The subtitle and install note come from cliTabTexts, so this page and that function stay in
    // agreement.
    const CLITabTexts texts = cliTabTexts(links);
    pageHeader(column, QStringLiteral("Command Line Interface"), texts.subtitle);
    QVBoxLayout *content = card(column, widget());
    titleRow(content, QStringLiteral("Installation"), "arrow.down.circle", SystemColor::blue);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(12);
    // The command list gets the script address only when it is https, and an empty string
    // otherwise.
    for (const CommandExample &command : cliCommands(cliInstallScriptURL(links.cliInstallScript)))
        rows->addWidget(new CLIExampleRow(command, clipboard));
    content->addLayout(rows);
    // Shown only when cliTabTexts gave a note, set 4 below the commands in size 10 text.
    if (texts.installNote) {
        ToneLabel *where = noteLabel(*texts.installNote, 10);
        where->setContentsMargins(0, 4, 0, 0);
        content->addWidget(where);
    }
    // The docs button exists only when the docs text is openable; otherwise docsLink stays null.
    if (const std::optional<QUrl> docs = openableURL(links.cliDocs)) {
        auto *link = new QPushButton(QStringLiteral("Documentation & examples on GitHub"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        // The icon is drawn once, in the Link colour of the button's palette as it stands at
        // creation.
        link->setIcon(QIcon(QPixmap::fromImage(SymbolCatalog::image("arrow.up.right.square", 12,
                                                                    link->palette().color(QPalette::Link)))));
        link->setFont(scaledFont(12, QFont::Medium));
        QPalette palette = link->palette();
        // ButtonText takes the Link colour so that the flat button reads as a link.
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        link->setPalette(palette);
        // The address is copied into the handler, and the opener is checked on each click, so with
        // a null opener the click does nothing.
        QObject::connect(link, &QAbstractButton::clicked, link, [opener, url = *docs] {
            if (opener)
                opener->open(url);
        });
        m_docs = link;
        content->addWidget(link, 0, Qt::AlignLeft);
    }
    column->addStretch();
}

QList<CLIExampleRow *> CLISettingsView::commandRows() const
{
    return widget()->findChildren<CLIExampleRow *>();
}

std::vector<AboutLinkRowModel> aboutLinkRows(const DeploymentLinks &links)
{
    // Rows whose address does not check out show this subtitle and carry no URL, so they render as
    // plain text.
    const QString none = QStringLiteral("No address in this build");
    std::vector<AboutLinkRowModel> rows;
    const std::optional<QUrl> website = openableURL(links.website);
    // The Website and Support rows are added unconditionally, in that order. The website row's
    // subtitle is the URL's host rather than the full address.
    rows.push_back({ "globe", QStringLiteral("Website"), website ? website->host() : none, SystemColor::blue, website });
    const std::optional<QUrl> support = supportMailURL(links.supportEmail);
    rows.push_back({ "envelope", QStringLiteral("Support"), support ? QStringLiteral("Get help") : none,
                     SystemColor::green, support });
    // A phone app this build cannot point at is left out, as the welcome's phone link is.
    if (const std::optional<QUrl> phone = openableURL(links.phoneApp))
        rows.push_back({ "iphone", QStringLiteral("iPhone App"), QStringLiteral("Quillpane on the App Store"),
                         SystemColor::blue, phone });
    // The result holds two rows, or three when the phone app's address is openable.
    return rows;
}

AboutLinkRow::AboutLinkRow(const AboutLinkRowModel &model, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(model.symbol)
    , m_subtitle(model.subtitle)
    , m_color(model.color)
    , m_url(model.url)
{
    setText(model.title);
    // Only a link row gets the pointing hand and hover events. A row with no URL takes no focus,
    // so the keyboard cannot land on a row that does nothing.
    if (isLink()) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

QSize AboutLinkRow::sizeHint() const
{
    const QFontMetrics title(scaledFont(13, QFont::Medium, font()));
    const QFontMetrics subtitle(scaledFont(11, QFont::Normal, font()));
    // Mirrors paintEvent's layout: 4 margin, 28 tile, 12 gap, the wider of title and subtitle, 12
    // gap, 10 arrow, 4 margin. A 100-wide title over an 80-wide subtitle gives a width of 170. The
    // height is the taller of the tile and the two text lines plus one pixel between them, with 10
    // above and 10 below.
    return { 4 + 28 + 12 + std::max(title.horizontalAdvance(text()), subtitle.horizontalAdvance(m_subtitle)) + 12 + 10 + 4,
             std::max(28, title.height() + 1 + subtitle.height()) + 20 };
}

void AboutLinkRow::enterEvent(QEnterEvent *event)
{
    // Hover is set only for link rows, so a plain row never draws the shade.
    m_hovering = isLink();
    update();
    QAbstractButton::enterEvent(event);
}

void AboutLinkRow::leaveEvent(QEvent *event)
{
    // Cleared on leave for every row, link or not.
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AboutLinkRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    // The hover shade is the primary colour at 5% alpha over the whole row, with corners rounded
    // by 8.
    if (m_hovering) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(back, withAlpha(primary, 0.05));
    }
    const QColor tint = resolvedColor(systemColor(m_color), *this);
    // The 28 tile sits 4 from the left and is centred vertically; it is filled with the row's tint
    // at 15%, and its symbol is a 12 square at its centre.
    const QRectF tile(4, (height() - 28) / 2.0, 28, 28);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 6, 6);
    painter.fillPath(tilePath, withAlpha(tint, 0.15));
    SymbolCatalog::paint(painter, QRectF(tile.center() - QPointF(6, 6), QSizeF(12, 12)), m_symbol, tint);
    const QFont titleFont = scaledFont(13, QFont::Medium, font());
    const QFont subtitleFont = scaledFont(11, QFont::Normal, font());
    const int textHeight = QFontMetrics(titleFont).height() + 1 + QFontMetrics(subtitleFont).height();
    // Text starts 12 past the tile's right edge, at x 44, and stops 26 from the widget's right
    // edge. That 26 is the room sizeHint keeps for gap, arrow and margin, and both lines are
    // elided at this width.
    const qreal left = tile.right() + 12;
    // The title and subtitle block, including its one pixel between lines, is centred vertically
    // as a whole.
    const qreal top = (height() - textHeight) / 2.0;
    const qreal textWidth = width() - left - 26;
    painter.setFont(titleFont);
    painter.setPen(primary);
    painter.drawText(QRectF(left, top, textWidth, QFontMetrics(titleFont).height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, int(textWidth)));
    painter.setFont(subtitleFont);
    painter.setPen(resolvedColor(systemColor(SystemColor::secondary), *this));
    painter.drawText(QRectF(left, top + QFontMetrics(titleFont).height() + 1, textWidth, QFontMetrics(subtitleFont).height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(subtitleFont).elidedText(m_subtitle, Qt::ElideRight, int(textWidth)));
    // The outward arrow, a 10 square 4 from the right edge, is drawn only on rows that open
    // something.
    if (isLink())
        SymbolCatalog::paint(painter, QRectF(width() - 4 - 10, (height() - 10) / 2.0, 10, 10), "arrow.up.right",
                             resolvedColor(systemColor(SystemColor::tertiary), *this));
}

AboutSettingsView::AboutSettingsView(const DeploymentLinks &links, UrlOpener *opener,
                                     const std::optional<std::string> &version,
                                     const std::optional<std::string> &build, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("about-settings"));
    QVBoxLayout *column = scrollPage(this, 24);
    QWidget *page = widget();

    auto *header = new QVBoxLayout;
    header->setSpacing(20);
    header->setContentsMargins(0, 12, 0, 12);
    auto *name = new ToneLabel(QStringLiteral("Quillpane"), systemColor(SystemColor::primary), 20, QFont::Bold);
    name->setAlignment(Qt::AlignHCenter);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(8);
    nameColumn->addWidget(name);
    auto *versionRow = new QHBoxLayout;
    versionRow->setSpacing(8);
    versionRow->addStretch();
    // versionLine builds the text from the version and the build, either of which may be absent.
    m_version = new ToneLabel(versionLine(version, build), systemColor(SystemColor::secondary), 12, QFont::Medium);
    m_version->setObjectName(QStringLiteral("version-line"));
    versionRow->addWidget(m_version);
    auto *beta = new ToneLabel(QStringLiteral("BETA"), systemColor(SystemColor::white), 9, QFont::Bold);
    beta->setObjectName(QStringLiteral("beta-badge"));
    // A capsule filled orange behind white text.
    beta->setStyleSheet(QStringLiteral("QLabel#beta-badge { color: white; background: %1; border-radius: 7px; "
                                       "padding: 2px 6px; }")
                            .arg(systemColor(SystemColor::orange).light.name()));
    versionRow->addWidget(beta);
    versionRow->addStretch();
    nameColumn->addLayout(versionRow);
    header->addLayout(nameColumn);
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(40, 0, 40, 0);
    divider->addWidget(new ChromeDivider);
    header->addLayout(divider);
    // Each tuple gives one line's text, point size and colour. Both lines wrap, are centred and
    // have 20 of side margin.
    for (const auto &[text, points, color] :
         { std::tuple { QStringLiteral("Monitor your data with beautiful cards from anywhere."), 12.0, SystemColor::secondary },
           std::tuple { QStringLiteral("This is a beta version. Some features may be incomplete."), 11.0, SystemColor::orange } }) {
        auto *line = new ToneLabel(text, systemColor(color), points, QFont::Normal);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignHCenter);
        line->setContentsMargins(20, 0, 20, 0);
        header->addWidget(line);
    }
    column->addLayout(header);

    auto *linksColumn = new QVBoxLayout;
    linksColumn->setSpacing(12);
    linksColumn->addWidget(new SettingsCardHeader(QStringLiteral("Links")));
    QVBoxLayout *rows = nullptr;
    // The links card is built with zero spacing, so the dividers alone separate its rows.
    linksColumn->addWidget(settingsSection(rows, 0, page));
    // The card's inner widget is each row's parent, so a row belongs to the card even before it is
    // laid out.
    QWidget *rowsHolder = rows->parentWidget();
    bool first = true;
    for (const AboutLinkRowModel &link : aboutLinkRows(links)) {
        // A divider goes before every row but the first, indented 40 on the left.
        if (!first) {
            auto *line = new QHBoxLayout;
            line->setContentsMargins(40, 0, 0, 0);
            line->addWidget(new ChromeDivider);
            rows->addLayout(line);
        }
        first = false;
        auto *row = new AboutLinkRow(link, rowsHolder);
        // Opened through the program's one opener; a row without an address is plain text.
        if (link.url)
            connect(row, &QAbstractButton::clicked, row, [opener, url = *link.url] {
                // The opener is checked on each click, so with a null opener a link row still
                // looks clickable but opens nothing.
                if (opener)
                    opener->open(url);
            });
        rows->addWidget(row);
    }
    column->addLayout(linksColumn);

    // The Credits card appears when either maker text is non-empty; when only one is, the other
    // still gets its empty label.
    if (!links.makerName.isEmpty() || !links.makerLine.isEmpty()) {
        auto *credits = new QVBoxLayout;
        credits->setSpacing(12);
        credits->addWidget(new SettingsCardHeader(QStringLiteral("Credits")));
        QVBoxLayout *makerColumn = nullptr;
        credits->addWidget(settingsSection(makerColumn, 0, page));
        QWidget *maker = makerColumn->parentWidget();
        auto *row = new QHBoxLayout;
        makerColumn->addLayout(row);
        row->setContentsMargins(4, 8, 4, 8);
        row->setSpacing(12);
        row->addWidget(new SymbolView("building.2", 12, systemColor(SystemColor::orange), maker, 28));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(1);
        lines->addWidget(new ToneLabel(links.makerName, systemColor(SystemColor::primary), 13, QFont::Medium, maker));
        lines->addWidget(noteLabel(links.makerLine, 11, maker));
        row->addLayout(lines, 1);
        column->addLayout(credits);
    }
    column->addStretch();
}

QList<AboutLinkRow *> AboutSettingsView::linkRows() const
{
    return widget()->findChildren<AboutLinkRow *>();
}

} // namespace quillpane
