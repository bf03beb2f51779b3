/*
 * Builds the checkpoint section for one project and keeps it in step with the checkpoint manager.
 * The layout is a header with a title, a progress indicator, a create button and a menu button,
 * then a failure label, an empty-text label and a column of rows. Every visible state passes
 * through refresh(). It reads the manager's per-project listing, asks checkpointSectionModel what
 * to show, and rebuilds the row widgets only when the row models differ. The constructor, the
 * manager's checkpointsChanged signal for this project, and the create and restore completions all
 * end in refresh(). Restore and clear first open a warning box, and only its destructive button
 * goes on to restoreConfirmed or clearConfirmed.
 */
#include "ui/agents/CheckpointSectionView.h"

#include "agents/CheckpointManager.h"
#include "ui/agents/AgentDateFormatter.h"
#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// Plain text format means a label never reads its text as rich-text markup, whatever the text
// holds.
QLabel *plainLabel(const QString &text, int pixels, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(pixels, weight));
    return label;
}

} // namespace

// Every widget is created before applyColors and refresh run at the end, since both touch them.
// The refresh there fills the section from whatever listing the manager already holds.
CheckpointSectionView::CheckpointSectionView(std::string projectName, std::string projectDirectory,
                                             CheckpointManager &manager, const AgentDateFormatter &dates,
                                             QWidget *parent)
    : QWidget(parent)
    , m_projectName(std::move(projectName))
    , m_projectDirectory(std::move(projectDirectory))
    , m_manager(manager)
    , m_dates(dates)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView("arrow.counterclockwise.circle", 11, systemColor(SystemColor::secondary), this));
    m_title = plainLabel(QStringLiteral("Checkpoints"), 11, QFont::Medium, this);
    header->addWidget(m_title);
    header->addStretch(1);
    m_progress = new ActivityIndicator(7, this, 14);
    header->addWidget(m_progress);
    m_create = new PlainSymbolButton("plus.circle", 12, systemColor(SystemColor::secondary), this);
    m_create->setToolTip(QStringLiteral("Create checkpoint"));
    connect(m_create, &QAbstractButton::clicked, this, &CheckpointSectionView::pressCreate);
    header->addWidget(m_create);
    m_menuButton = new PlainSymbolButton("ellipsis.circle", 12, systemColor(SystemColor::secondary), this);
    m_menuButton->setFixedWidth(16);
    m_menu = new QMenu(this);
    m_clearAll = m_menu->addAction(QStringLiteral("Clear All Checkpoints"));
    connect(m_clearAll, &QAction::triggered, this, &CheckpointSectionView::pressClearAll);
    // QMenu::popup takes screen coordinates, so the button's bottom-left corner is mapped to
    // global coordinates and the menu opens just under the button.
    connect(m_menuButton, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    header->addWidget(m_menuButton);
    column->addLayout(header);

    // The label starts empty and hidden by refresh. It is made selectable so a git message can be
    // copied out of it.
    m_failureLabel = plainLabel(QString(), 10, QFont::Normal, this);
    m_failureLabel->setObjectName(QStringLiteral("checkpointFailure"));
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_failureLabel);
    m_empty = plainLabel(QStringLiteral("No checkpoints yet"), 10, QFont::Normal, this);
    column->addWidget(m_empty);
    // m_rows holds one child widget per checkpoint row, laid out in m_rowList. rebuildRows deletes
    // and recreates them.
    m_rows = new QWidget(this);
    m_rowList = new QVBoxLayout(m_rows);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(6);
    column->addWidget(m_rows);
    column->addStretch(1);

    // The manager signals for every project. Only a change whose name matches this section's
    // project refreshes it, so listings of other projects leave it alone.
    connect(&m_manager, &CheckpointManager::checkpointsChanged, this, [this](const QString &project) {
        if (project.toStdString() == m_projectName)
            refresh();
    });
    // At this point m_rowsBuilt is still false, so applyColors colours only the fixed labels. The
    // refresh that follows builds the rows, because a section with no rows built always counts as
    // changed.
    applyColors();
    refresh();
}

CheckpointSectionView::~CheckpointSectionView() = default;

// Takes the first QPushButton under each row widget, in layout order. Layout items without a
// widget are skipped.
QList<QPushButton *> CheckpointSectionView::restoreButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < m_rowList->count(); ++i)
        if (QWidget *row = m_rowList->itemAt(i)->widget())
            buttons.append(row->findChild<QPushButton *>());
    return buttons;
}

// An empty completion is passed, so the new listing reaches the section only through
// checkpointsChanged and refresh().
void CheckpointSectionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The manager stores the list and publishes it; the section only asks. A listing that ends
    // after the section is gone reaches nothing of it.
    m_manager.listCheckpoints(m_projectName, m_projectDirectory, this, {});
}

void CheckpointSectionView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Colours are resolved against the palette when applied, so a palette change has to resolve
    // them again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

// The row widgets get their colours fixed in when they are built, so a palette change rebuilds
// them. Before the first build there is nothing to rebuild.
void CheckpointSectionView::applyColors()
{
    setLabelColor(m_title, resolvedColor(systemColor(SystemColor::secondary), *this));
    setLabelColor(m_empty, resolvedColor(systemColor(SystemColor::tertiary), *this));
    setLabelColor(m_failureLabel, resolvedColor(systemColor(SystemColor::red), *this));
    if (m_rowsBuilt)
        rebuildRows();
}

void CheckpointSectionView::refresh()
{
    const auto &all = m_manager.checkpointsByProject();
    const auto it = all.find(m_projectName);
    // Gives the reference something to bind to when the manager has no entry for this project.
    // Being static, it outlives every call.
    static const std::vector<Checkpoint> none;
    const std::vector<Checkpoint> &checkpoints = it == all.end() ? none : it->second;
    CheckpointSectionModel model = checkpointSectionModel(checkpoints, m_isCreating, m_dates, m_failure);
    // The old rows are compared before m_model is replaced. A change of progress or failure alone
    // therefore leaves the existing row widgets and their Restore buttons in place.
    const bool rowsChanged = !m_rowsBuilt || model.rows != m_model.rows;
    m_model = std::move(model);
    // Row i stands for checkpoints[i]. For example, with 7 checkpoints listed and maxRows 5, the
    // first 5 are copied and pressRestore(4) picks checkpoints[4].
    m_rowCheckpoints.assign(checkpoints.begin(), checkpoints.begin() + static_cast<std::ptrdiff_t>(m_model.rows.size()));

    m_progress->setVisible(m_model.showsProgress);
    m_create->setVisible(m_model.showsCreateButton);
    m_menuButton->setVisible(m_model.showsMenu);
    m_empty->setVisible(m_model.showsEmptyText);
    m_failureLabel->setText(QString::fromStdString(m_model.failureText));
    // A failure label with no text is hidden so it takes no room under the header.
    m_failureLabel->setVisible(!m_model.failureText.empty());
    m_rows->setVisible(!m_model.rows.empty());
    if (rowsChanged)
        rebuildRows();
}

void CheckpointSectionView::rebuildRows()
{
    // This is set first so that later palette changes know there are rows to rebuild.
    m_rowsBuilt = true;
    // takeAt(0) hands back items until the layout is empty. Both the widget and the item are
    // deleted, which removes the old Restore buttons together with their connections.
    while (QLayoutItem *item = m_rowList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The colours are resolved once per rebuild against this widget's palette and fixed into each
    // row's labels and style sheet.
    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    const QColor tertiary = resolvedColor(systemColor(SystemColor::tertiary), *this);
    const QColor blue = resolvedColor(systemColor(SystemColor::blue), *this);
    for (std::size_t i = 0; i < m_model.rows.size(); ++i) {
        const CheckpointRowModel &r = m_model.rows[i];
        auto *row = new QWidget(m_rows);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new SymbolView("clock.arrow.circlepath", 9, systemColor(SystemColor::tertiary), row));
        QLabel *date = plainLabel(QString::fromStdString(r.dateText), 10, QFont::Normal, row);
        setLabelColor(date, secondary);
        line->addWidget(date);
        auto *hash = new QLabel(QString::fromStdString(r.commitHash), row);
        hash->setTextFormat(Qt::PlainText);
        hash->setFont(fixedPitchFont(9, QFont::Normal));
        setLabelColor(hash, tertiary);
        line->addWidget(hash);
        line->addStretch(1);
        auto *restore = new QPushButton(QStringLiteral("Restore"), row);
        restore->setFlat(true);
        restore->setCursor(Qt::PointingHandCursor);
        restore->setFont(pixelFont(9, QFont::Medium));
        // The colour goes into the style sheet as #AARRGGBB, so its alpha is kept.
        restore->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                   .arg(blue.name(QColor::HexArgb)));
        // The lambda captures the row index, not the checkpoint. pressRestore looks the index up
        // in m_rowCheckpoints when clicked.
        connect(restore, &QAbstractButton::clicked, this, [this, i] { pressRestore(i); });
        line->addWidget(restore);
        m_rowList->addWidget(row);
    }
}

void CheckpointSectionView::pressCreate()
{
    // A second press while a creation runs is ignored.
    if (m_isCreating)
        return;
    m_isCreating = true;
    // The previous failure is cleared and refresh() runs before the work starts, so the progress
    // indicator takes the create button's place at once.
    m_failure.reset();
    refresh();
    // The creation runs on when the section goes; its end then touches nothing of it.
    m_manager.createCheckpoint(m_projectName, m_projectDirectory, this,
                               [this](std::optional<CheckpointError> error) {
                                   // The flag is cleared before refresh() so the create button
                                   // comes back. Only a failed run leaves a message in m_failure.
                                   m_isCreating = false;
                                   if (error)
                                       m_failure = error->message();
                                   refresh();
                               });
}

void CheckpointSectionView::pressRestore(std::size_t row)
{
    // An index past the current rows, such as one from a stale button, does nothing.
    if (row >= m_rowCheckpoints.size())
        return;
    // The pick is stored even while a box is already open, so the open box retargets. Press row 0,
    // then row 2 before answering: no second box opens, and confirming restores row 2's
    // checkpoint.
    m_checkpointToRestore = m_rowCheckpoints[row];
    if (m_restoreConfirmation)
        return;
    m_restoreConfirmation =
        confirmation(QStringLiteral("Restore Checkpoint?"),
                     QStringLiteral("This will overwrite your working directory. A safety checkpoint will be created first."),
                     QStringLiteral("Restore"));
    // finished fires however the box closes. Clearing the pointer lets the next press open a fresh
    // box, since WA_DeleteOnClose deletes this one.
    connect(m_restoreConfirmation, &QMessageBox::finished, this, [this] { m_restoreConfirmation = nullptr; });
    connect(m_restoreConfirmation, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        // Only the confirm button, which has DestructiveRole, restores; Cancel has RejectRole. The
        // pointer check makes the handler act only while the box is still recorded as open.
        if (m_restoreConfirmation && m_restoreConfirmation->buttonRole(button) == QMessageBox::DestructiveRole)
            restoreConfirmed();
    });
    // open() shows the box window-modal and returns at once. The answer arrives through the
    // connected signals.
    m_restoreConfirmation->open();
}

void CheckpointSectionView::pressClearAll()
{
    // Only one clear box is open at a time; a further menu choice while it is open does nothing.
    if (m_clearConfirmation)
        return;
    m_clearConfirmation = confirmation(QStringLiteral("Clear All Checkpoints?"),
                                       QString::fromStdString(clearCheckpointsMessage(m_projectName)),
                                       QStringLiteral("Clear All"));
    connect(m_clearConfirmation, &QMessageBox::finished, this, [this] { m_clearConfirmation = nullptr; });
    connect(m_clearConfirmation, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        if (m_clearConfirmation && m_clearConfirmation->buttonRole(button) == QMessageBox::DestructiveRole)
            clearConfirmed();
    });
    m_clearConfirmation->open();
}

// The title is measured in bold and the title-bar allowance is added, with
// kMinimumConfirmationWidth as the floor. For example, a 180 px title gives 180 + 160 = 340,
// raised to 360; a 250 px title gives 410.
int CheckpointSectionView::confirmationWidth(const QString &title, const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(title) + kWindowTitleControls;
    return std::max(needed, kMinimumConfirmationWidth);
}

QMessageBox *CheckpointSectionView::confirmation(const QString &title, const QString &message,
                                                 const QString &confirm)
{
    auto *box = new QMessageBox(this);
    // Each box deletes itself when closed, which is why the callers clear their pointers on
    // finished.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    // The title is repeated as the box's main text, so it is readable even where a title bar cuts
    // it.
    box->setText(title);
    box->setInformativeText(message);
    // The message may hold the project's name: never read as markup.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // Cancel is the default button, so pressing Return dismisses the box without the destructive
    // action.
    box->setDefaultButton(box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
    box->addButton(confirm, QMessageBox::DestructiveRole);
    // Qt makes a message box as narrow as its shortest lines allow, and the window manager draws
    // the title beside its own buttons in what is left: the box takes the width the title needs
    // there, so it reads whole rather than cut to "Resto…point?".
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(confirmationWidth(title, box->font()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void CheckpointSectionView::restoreConfirmed()
{
    // Nothing is restored if no row was ever picked.
    if (!m_checkpointToRestore)
        return;
    // Unlike creation, a restore sets no progress flag. It only clears the last failure and
    // refreshes before starting.
    m_failure.reset();
    refresh();
    // The rows stay as the manager has them; a failure is said under the header.
    m_manager.restoreCheckpoint(*m_checkpointToRestore, m_projectDirectory, this,
                                [this](std::optional<CheckpointError> error) {
                                    if (error)
                                        m_failure = error->message();
                                    refresh();
                                });
}

void CheckpointSectionView::clearConfirmed()
{
    // An empty completion is passed, so a clear never writes to m_failure or refreshes from here.
    m_manager.clearCheckpoints(m_projectName, m_projectDirectory, this, {});
}

} // namespace quillpane
