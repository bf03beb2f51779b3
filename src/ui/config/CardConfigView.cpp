/*
 * Builds the settings page that lists configured cards: a toolbar with import, export and add
 * buttons, an empty-state panel, and a column of CardConfigRow widgets that refresh keeps in step
 * with the card manager each time it reports changed configs. Rows are matched by card id, so one
 * row widget is reused, moved into place or retired rather than rebuilt. Each row's actions look
 * the card up again by id when they run, then open the edit sheet, delete the card, toggle cloud
 * sync or turn a drop into a move. Export posts a save-panel notification and reports the answer
 * that comes back later. Import picks a file, reads and decodes it on a worker, and applies it
 * here. Every outcome is shown in one reused alert box.
 */
#include "ui/config/CardConfigView.h"

#include "cloud/CardSyncUploader.h"
#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "model/Json.h"
#include "model/records/CardExport.h"
#include "platform/AppNotificationCenter.h"
#include "platform/AppPaths.h"
#include "platform/FilePicker.h"
#include "platform/RunLater.h"
#include "sources/RegularFile.h"
#include "sources/WorkerChannel.h"
#include "ui/config/CardConfigRow.h"
#include "ui/config/CardListModel.h"
#include "ui/config/ExportCardsSheet.h"
#include "ui/config/ImportCardsSheet.h"
#include "ui/main/CardTileModel.h"
#include "ui/main/ContentViewModel.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeButton.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <variant>

namespace quillpane {

namespace {

// HexArgb gives "#AARRGGBB", alpha first, so translucent fills keep their alpha inside a style
// sheet.
QString rgba(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// A plain push button whose face is a capsule of `fill` holding a row of label widgets.
QPushButton *capsuleButton(QWidget *parent, const QString &name, const QColor &fill, int padX, int padY)
{
    // The style sheet selects the button by its object name, so the capsule face is not inherited
    // by the label widgets placed inside it. A disabled button loses its fill.
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    // Keeps the button from becoming a dialog's default button and firing on Enter.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton#%1{background:%2;border:none;border-radius:12px;}"
                                         "QPushButton#%1:disabled{background:transparent;}")
                              .arg(name, rgba(fill)));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(padX, padY, padX, padY);
    row->setSpacing(5);
    return button;
}

// Takes its size from the layout's hint once and then stays fixed, so it must be called after
// every label is added; later label changes do not resize the button.
void fitToLayout(QPushButton *button)
{
    button->setMinimumSize(button->layout()->sizeHint());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A 64 by 64 rounded tile of purple at 10% alpha with a 28 pixel symbol in the middle; 18 + 28 +
// 18 = 64 centres the symbol on both axes.
class EmptyIcon : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor purple = resolvedColor(systemColor(SystemColor::purple), *this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(purple, 0.1));
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
        SymbolCatalog::paint(painter, QRectF(18, 18, 28, 28), "rectangle.on.rectangle.slash", purple);
    }
};

} // namespace

CardConfigView::CardConfigView(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_reads(std::make_unique<WorkerChannel>(this))
{
    setObjectName(QStringLiteral("cardConfigView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content widget follows the viewport width and only scrolls vertically when the cards
    // outgrow it.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    // The leading stretch pushes all toolbar buttons to the right edge.
    header->addStretch(1);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    // Captures by reference, which is sound only because the lambda is called and dropped within
    // this constructor.
    const auto toolbarButton = [&](const QString &name, const char *symbol, const QString &title,
                                   const QString &toolTip) {
        QPushButton *button = capsuleButton(this, name, withAlpha(primary, 0.08), 10, 6);
        button->layout()->addWidget(new SymbolView(symbol, 10, systemColor(SystemColor::primary), button));
        button->layout()->addWidget(new ToneLabel(title, systemColor(SystemColor::primary), 12, QFont::Medium, button));
        button->setToolTip(toolTip);
        fitToLayout(button);
        header->addWidget(button);
        return button;
    };
    m_import = toolbarButton(QStringLiteral("importButton"), "square.and.arrow.down", QStringLiteral("Import"),
                             QStringLiteral("Import Cards"));
    m_export = toolbarButton(QStringLiteral("exportButton"), "square.and.arrow.up", QStringLiteral("Export"),
                             QStringLiteral("Export Cards"));
    // The add button is filled with the palette's highlight colour, so its label is set to white
    // to stay readable.
    m_add = capsuleButton(this, QStringLiteral("addCardButton"), palette().color(QPalette::Highlight), 12, 6);
    addButtonLabel(*static_cast<QHBoxLayout *>(m_add->layout()), QStringLiteral("Add Card"), 12, QFont::DemiBold)
        .setColor(systemColor(SystemColor::white));
    fitToLayout(m_add);
    header->addWidget(m_add);
    column->addLayout(header);
    connect(m_import, &QPushButton::clicked, this, &CardConfigView::openImportSheet);
    connect(m_export, &QPushButton::clicked, this, &CardConfigView::openExportSheet);
    connect(m_add, &QPushButton::clicked, this, &CardConfigView::openAddSheet);

    // The empty state and the card list sit in the same column; refresh shows exactly one of them.
    m_empty = new QWidget(content);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 24, 0, 24);
    empty->setSpacing(16);
    empty->addWidget(new EmptyIcon(m_empty), 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new ToneLabel(QStringLiteral("No Cards Configured"), systemColor(SystemColor::primary), 15,
                                   QFont::DemiBold, m_empty),
                     0, Qt::AlignHCenter);
    auto *hint = new ToneLabel(QStringLiteral("Add your first card to start monitoring data from your endpoints."),
                               systemColor(SystemColor::secondary), 12, QFont::Normal, m_empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    empty->addLayout(texts);
    m_addFirst = new ChromeButton(QStringLiteral("Add Your First Card"),
                                  ChromeButton::prominentLook("plus.circle.fill"), m_empty);
    m_addFirst->setObjectName(QStringLiteral("addFirstCardButton"));
    connect(m_addFirst, &QAbstractButton::clicked, this, &CardConfigView::openAddSheet);
    empty->addWidget(m_addFirst, 0, Qt::AlignHCenter);
    column->addWidget(m_empty);

    m_list = new QWidget(content);
    m_list->setObjectName(QStringLiteral("cardList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    column->addWidget(m_list);
    // The trailing stretch keeps the header, empty state and list at the top when the window is
    // tall.
    column->addStretch(1);

    connect(&m_services.sheet.cards, &CardManager::cardConfigsChanged, this, &CardConfigView::refresh);
    // The observer lives as long as this view.
    m_services.notifications.observe(savePanelResultNotification, this,
                                     [this](const QVariantMap &info) { handleSavePanelResult(info); });
    // Fills the list once, since no change signal has fired yet.
    refresh();
}

CardConfigView::~CardConfigView() = default;

// Returns rows in on-screen order, skipping layout items that are not rows; retired rows have
// already left the layout and do not appear.
std::vector<CardConfigRow *> CardConfigView::rows() const
{
    std::vector<CardConfigRow *> shown;
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (auto *row = qobject_cast<CardConfigRow *>(m_listLayout->itemAt(i)->widget()))
            shown.push_back(row);
    return shown;
}

// Returns nullptr for an id with no live row.
CardConfigRow *CardConfigView::row(const Uuid &id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second;
}

CardConfigRow *CardConfigView::makeRow(const CardConfig &config, bool cloudControl)
{
    // The actions name the card by id and read it from the store when they run, so a row
    // keeps them for its whole life.
    const Uuid id = config.id;
    // Yields nullopt once the card is gone from the store, which makes a late click on a stale row
    // do nothing.
    const auto current = [this, id]() -> std::optional<CardConfig> {
        for (const CardConfig &c : m_services.sheet.cards.cardConfigs())
            if (c.id == id)
                return c;
        return std::nullopt;
    };
    CardConfigRow::Actions actions;
    actions.edit = [this, current] {
        if (const auto c = current())
            openEditSheet(*c);
    };
    actions.remove = [this, current] {
        if (const auto c = current())
            m_services.sheet.cards.deleteCard(*c);
    };
    actions.toggleCloudSync = [this, current] {
        if (const auto c = current())
            toggleCloudSync(*c);
    };
    // The dropped text becomes a one-element list, and this row's card is the drop target.
    actions.drop = [this, id](const QString &text) { return handleCardDrop({ text.toStdString() }, id); };
    return new CardConfigRow(config, cloudControl, std::move(actions), m_list);
}

// Walks the configs in store order and makes layout index i hold card i, reusing the existing row
// for that id where there is one.
void CardConfigView::refresh()
{
    const std::vector<CardConfig> &configs = m_services.sheet.cards.cardConfigs();
    const bool signedIn = m_services.sheet.settings.isLoggedIn();
    std::map<Uuid, CardConfigRow *> kept;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const CardConfig &config = configs[i];
        const bool cloud = cardList::showsCloudControl(config, signedIn);
        CardConfigRow *row = this->row(config.id);
        if (row)
            row->setConfig(config, cloud);
        else
            row = makeRow(config, cloud);
        const Uuid id = config.id;
        // Every row but the last shows a divider: with three cards, rows 0 and 1 get one and row 2
        // does not.
        row->setShowsDivider(i + 1 < configs.size());
        // Moves the widget without recreating it, so its state goes with it.
        if (m_listLayout->indexOf(row) != static_cast<int>(i)) {
            m_listLayout->removeWidget(row);
            m_listLayout->insertWidget(static_cast<int>(i), row);
        }
        row->show();
        kept.emplace(id, row);
        // Erasing each matched id as it goes leaves only rows whose cards vanished in m_rows once
        // the loop ends.
        m_rows.erase(id);
    }
    // Those leftover rows are retired before m_rows is replaced by the rows kept this pass.
    for (const auto &[id, row] : m_rows)
        retire(row);
    m_rows = std::move(kept);
    m_empty->setVisible(configs.empty());
    m_list->setVisible(!configs.empty());
    // Nothing to export with no cards, so the export button is disabled and its labels are dimmed
    // to match.
    m_export->setEnabled(!configs.empty());
    // Half opacity while disabled.
    for (QLabel *label : m_export->findChildren<QLabel *>())
        setLabelTone(label, systemColor(SystemColor::primary), configs.empty() ? 0.5 : 1.0);
}

// Leaving the layout first keeps the retired row out of rows() and out of the index checks in
// refresh.
void CardConfigView::retire(CardConfigRow *row)
{
    m_listLayout->removeWidget(row);
    row->hide();
    // The row may be inside its own button's click. One whose drag runs its own event loop
    // goes when the drag ends.
    if (row->isDragging())
        connect(row, &CardConfigRow::dragFinished, row, &QObject::deleteLater);
    else
        row->deleteLater();
}

void CardConfigView::openAddSheet()
{
    openSheet(std::nullopt);
}

void CardConfigView::openEditSheet(const CardConfig &config)
{
    openSheet(config);
}

// Only one add or edit sheet at a time: a second request while one is open is ignored.
void CardConfigView::openSheet(std::optional<CardConfig> config)
{
    if (m_sheet)
        return;
    // The callbacks may run after this view is destroyed; the guarded pointer makes them do
    // nothing then.
    QPointer<CardConfigView> self(this);
    // Read before config is moved into the sheet, it decides whether a save updates the card or
    // adds it.
    const bool editing = config.has_value();
    m_sheet = new AddEditCardSheet(
        m_services.sheet, std::move(config),
        [self, editing](const CardConfig &saved) {
            if (!self)
                return;
            // Saving an edit never uploads the card, linked or not.
            if (editing)
                self->m_services.sheet.cards.updateCard(saved);
            else
                self->m_services.sheet.cards.addCard(saved);
            self->closeSheet();
        },
        [self] {
            if (self)
                self->closeSheet();
        },
        this);
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->show();
}

// m_sheet is cleared before the sheet is hidden, so a callback that runs during the hide finds no
// open sheet and a new one can be opened.
void CardConfigView::closeSheet()
{
    // The sheet may be inside its own callback: it goes once that has returned.
    AddEditCardSheet *sheet = m_sheet;
    m_sheet = nullptr;
    if (sheet) {
        sheet->hide();
        sheet->deleteLater();
    }
}

void CardConfigView::openExportSheet()
{
    // A closed sheet lingers until its deferred deletion.
    if (m_exportSheet && m_exportSheet->isVisible())
        return;
    // The credentials choice is kept on the view, so the next export sheet opens with the last
    // choice the user made.
    m_exportSheet = new ExportCardsSheet(m_exportIncludeCredentials, [this](bool include) { exportCards(include); },
                                         this);
    m_exportSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_exportSheet, &ExportCardsSheet::includeCredentialsChanged, this,
            [this](bool include) { m_exportIncludeCredentials = include; });
    m_exportSheet->open();
}

void CardConfigView::openImportSheet()
{
    if (m_importSheet && m_importSheet->isVisible())
        return;
    m_importSheet = new ImportCardsSheet([this](CardImportMode mode) { importCards(mode); }, this);
    m_importSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_importSheet->open();
}

// With no export data the user gets the no-data alert. Otherwise the data and a file name built
// from today's date go out in a notification, and the answer comes back through
// handleSavePanelResult.
void CardConfigView::exportCards(bool includeCredentials)
{
    const std::optional<std::string> data = m_services.sheet.cards.exportCards(includeCredentials);
    if (!data) {
        showResult(cardList::kNoExportData);
        return;
    }
    m_services.notifications.post(
        showSavePanelNotification,
        { { userInfoKey::data, QByteArray::fromStdString(*data) },
          { userInfoKey::filename, cardExportFileName(QDate::currentDate()) } });
}

// An answer whose success is not a bool or whose message is not a string is dropped silently. A
// missing or non-string path becomes an empty string.
void CardConfigView::handleSavePanelResult(const QVariantMap &userInfo)
{
    const QVariant success = userInfo.value(userInfoKey::success);
    const QVariant message = userInfo.value(userInfoKey::message);
    if (success.typeId() != QMetaType::Bool || message.typeId() != QMetaType::QString)
        return;
    // The count is the one held when the answer arrives.
    const QVariant path = userInfo.value(userInfoKey::path);
    showResult(cardList::exportResultMessage(
        success.toBool(), message.toString().toStdString(), m_services.sheet.cards.cardConfigs().size(),
        path.typeId() == QMetaType::QString ? path.toString().toStdString() : std::string()));
}

void CardConfigView::importCards(CardImportMode mode)
{
    FilePickerOptions options;
    options.message = "Select a Quillpane export file";
    options.prompt = "Import";
    options.nameFilters = { "JSON (*.json)" };
    // An empty downloads path leaves the picker's starting folder unset.
    const QString downloads = AppPaths::downloadFolder();
    if (!downloads.isEmpty())
        options.directory = downloads.toStdString();
    QPointer<CardConfigView> self(this);
    m_services.files.open(options, [self, mode](std::optional<std::string> path) {
        // An answer that comes after the list closed is dropped.
        if (!self)
            return;
        // The import sheet is accepted whether or not a file was picked, so cancelling the picker
        // also closes the sheet.
        if (self->m_importSheet)
            self->m_importSheet->accept();
        if (path)
            self->importFile(*path, mode);
    });
}

void CardConfigView::importFile(const std::string &path, CardImportMode mode)
{
    // The file is read and decoded on a worker: whatever the user picked (a FIFO, a slow
    // mount, a large file) never holds up the window. Only the import itself runs here.
    using Outcome = std::variant<CardExport, std::string>;
    m_reads->run<Outcome>(
        [path]() -> Outcome {
            // The size limit is checked before the read's bytes, so an oversized file gets its own
            // message rather than the read's error text.
            RegularFileRead read = readRegularFile(path, kMaxImportBytes);
            if (read.tooLarge)
                return std::string("The file is too large to be a card export.");
            if (!read.bytes)
                return read.error;
            // Errors from JSON parsing or from building the export turn into the same string
            // outcome as read failures.
            try {
                return CardExport::fromJson(json::parse(*read.bytes));
            } catch (const std::exception &error) {
                return std::string(error.what());
            }
        },
        [this, mode](Outcome outcome) {
            if (const auto *error = std::get_if<std::string>(&outcome)) {
                showResult(cardList::importFailedMessage(*error));
                return;
            }
            const CardManager::ImportResult result =
                m_services.sheet.cards.importCards(std::get<CardExport>(outcome), mode);
            showResult(cardList::importResultMessage(result.added, result.skipped, result.includesCredentials));
        });
}

// One alert box is created and reused: a new result while it is open replaces its title and text
// in place.
void CardConfigView::showResult(std::string message)
{
    m_resultMessage = std::move(message);
    if (!m_alert) {
        m_alert = new QMessageBox(this);
        m_alert->setObjectName(QStringLiteral("resultAlert"));
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        m_alert->setStandardButtons(QMessageBox::Ok);
        // Error texts and file names come from outside.
        m_alert->setTextFormat(Qt::PlainText);
    }
    // The title is derived from the message, and it also serves as the box's main text.
    const QString title = QString::fromStdString(cardList::resultAlertTitle(m_resultMessage));
    m_alert->setWindowTitle(title);
    m_alert->setText(title);
    m_alert->setInformativeText(QString::fromStdString(*m_resultMessage));
    // The message holds error texts and file paths from outside: never read as markup.
    if (auto *informative = m_alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // The message line wraps at its narrowest, which leaves a short message in a cramped box:
    // the box keeps a reading width (its layout is made anew with each message).
    if (auto *grid = qobject_cast<QGridLayout *>(m_alert->layout()))
        grid->addItem(new QSpacerItem(kResultAlertWidth, 0), grid->rowCount(), 0, 1, grid->columnCount());
    m_alert->open();
}

void CardConfigView::toggleCloudSync(const CardConfig &config)
{
    // The card's id is forgotten by the uploader before its sync state changes, whichever way the
    // toggle goes.
    const CloudSyncToggle toggle = toggledCloudSync(config);
    if (m_services.uploader)
        m_services.uploader->forget(config.id);
    // Queued first, it starts only after the change below is stored.
    if (toggle.upload)
        syncCardToAPI(toggle.config);
    // The toggled card is stored now, synchronously, ahead of the queued upload.
    m_services.sheet.cards.updateCard(toggle.config);
}

void CardConfigView::syncCardToAPI(const CardConfig &config)
{
    const std::optional<std::string> workspace = m_services.sheet.settings.currentWorkspaceId();
    CardSyncUploader *uploader = m_services.uploader;
    // With no current workspace or no uploader, nothing is queued and the toggle is only stored
    // locally.
    if (!workspace || !uploader)
        return;
    // The upload holds its own copy of the card and touches no view.
    runLater(uploader, [uploader, config, workspace = *workspace] {
        uploader->syncCard(workspace, config, "[CardConfigView]");
    });
}

bool CardConfigView::handleCardDrop(const std::vector<std::string> &strings, const Uuid &target)
{
    // dropMove resolves the dropped texts against the current card states and the target id;
    // nullopt means the drop is not a card move, and returning false lets the row refuse it.
    const auto move = contentView::dropMove(m_services.sheet.cards.cardStates(), strings, target);
    if (!move)
        return false;
    m_services.sheet.cards.moveCard(move->from, move->to);
    return true;
}

} // namespace quillpane

#include "CardConfigView.moc"
