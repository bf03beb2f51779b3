/*
 * Shows a fixed-size, window-modal dialog listing workspaces as clickable rows under a title bar
 * with a Done button. workspaceRows turns each Workspace into a plain row model, and the private
 * WorkspaceRow widget lays one model out as a name with an optional Default badge, description and
 * check mark. setWorkspaces discards the old rows, builds new ones and wires each click to
 * onSelect with that row's Workspace. An empty list shows the loading pane in place of the scroll
 * list, and the constructor starts in that state.
 */
#include "ui/settings/WorkspacePickerSheet.h"

#include "ui/items/CapsuleBadge.h"
#include "ui/settings/SettingsRows.h"
#include "ui/style/CardColors.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ChromeButton.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ThinScrollBar.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillpane {

// Row i always comes from workspace i, and setWorkspaces relies on this to pair each row with
// workspaces[i]. Without a currentId no row is checked; if several workspaces share the current
// id, each of them is checked.
std::vector<WorkspaceRowModel> workspaceRows(const std::vector<Workspace> &workspaces,
                                             const std::optional<std::string> &currentId)
{
    std::vector<WorkspaceRowModel> rows;
    rows.reserve(workspaces.size());
    for (const Workspace &workspace : workspaces) {
        WorkspaceRowModel row;
        row.name = workspace.name;
        row.isDefault = workspace.isDefault;
        // An empty description counts as absent, so the row adds no blank label under the name.
        if (workspace.description && !workspace.description->empty())
            row.description = workspace.description;
        row.isCurrent = currentId && *currentId == workspace.id;
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// Blue text over the same blue at 10% opacity, giving a faint tint behind a stronger label.
CapsuleLook defaultBadgeLook()
{
    CapsuleLook look;
    look.pixels = 9;
    look.weight = QFont::Medium;
    look.textTone = systemColor(SystemColor::blue);
    look.fillTone = systemColor(SystemColor::blue);
    look.fillOpacity = 0.1;
    look.horizontalPadding = 6;
    look.verticalPadding = 2;
    return look;
}

// One workspace: its whole rectangle takes the click (the labels in it let presses through).
class WorkspaceRow : public QAbstractButton
{
    Q_OBJECT
public:
    WorkspaceRow(const WorkspaceRowModel &model, QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::fromStdString(model.name));
        // A button's roles would make the labels in it draw in the button-text colour, not
        // their own tones.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 16, 6);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        // Names and descriptions are the account's own text: ToneLabel shows them plain.
        auto *name = new ToneLabel(QString::fromStdString(model.name), systemColor(SystemColor::primary), 13,
                                   QFont::Medium, this);
        name->setObjectName(QStringLiteral("name"));
        title->addWidget(name);
        // The badge, description and check mark exist only when the model calls for them, so they
        // are found by object name only on rows that have them.
        if (model.isDefault) {
            auto *badge = new CapsuleBadge(defaultBadgeLook(), this);
            badge->setObjectName(QStringLiteral("default-badge"));
            badge->setText("Default");
            title->addWidget(badge);
        }
        title->addStretch(1);
        texts->addLayout(title);
        if (model.description) {
            auto *description = noteLabel(QString::fromStdString(*model.description), 11, this);
            description->setObjectName(QStringLiteral("description"));
            texts->addWidget(description);
        }
        row->addLayout(texts, 1);
        if (model.isCurrent) {
            auto *check = new SymbolView("checkmark", 12, systemColor(SystemColor::blue), this);
            check->setObjectName(QStringLiteral("checkmark"));
            row->addWidget(check);
        }
    }

protected:
    // Paints only while the row is held down: a wash of the primary colour at 6% of its own alpha,
    // for example 0.85 × 0.06 ≈ 0.05. Otherwise nothing is drawn.
    void paintEvent(QPaintEvent *) override
    {
        if (!isDown())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.06));
    }
};

} // namespace

// Builds the title bar, divider, loading pane and scroll list from top to bottom, then passes an
// empty list to setWorkspaces so the dialog opens on the loading pane.
WorkspacePickerSheet::WorkspacePickerSheet(std::function<void(const Workspace &)> onSelect, QWidget *parent)
    : QDialog(parent)
    , m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("workspace-picker"));
    setWindowTitle(QStringLiteral("Select Workspace"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setAutoFillBackground(true);
    QPalette titlePalette = titleBar->palette();
    titlePalette.setColor(QPalette::Window, resolvedColor(systemColor(SystemColor::windowBackground), *this));
    titleBar->setPalette(titlePalette);
    auto *title = new QHBoxLayout(titleBar);
    title->setContentsMargins(16, 16, 16, 16);
    title->addWidget(new ToneLabel(QStringLiteral("Select Workspace"), systemColor(SystemColor::primary), 15,
                                   QFont::DemiBold, titleBar));
    title->addStretch();
    ChromeButton::Look plain;
    plain.foreground = systemColor(SystemColor::blue);
    plain.handCursor = true;
    auto *done = new ChromeButton(QStringLiteral("Done"), plain, titleBar);
    done->setObjectName(QStringLiteral("done"));
    // Done accepts the dialog; a row click only calls onSelect and does not close it.
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    title->addWidget(done);
    column->addWidget(titleBar);
    column->addWidget(new ChromeDivider(this));

    m_loading = new QWidget(this);
    auto *loading = new QVBoxLayout(m_loading);
    loading->setSpacing(12);
    loading->addStretch(1);
    m_spinner = new ActivityIndicator(20, m_loading);
    loading->addWidget(m_spinner, 0, Qt::AlignHCenter);
    loading->addWidget(noteLabel(QStringLiteral("Loading workspaces..."), 13, m_loading), 0,
                       Qt::AlignHCenter);
    loading->addStretch(1);
    // The loading pane and the list both take stretch 1, and setWorkspaces keeps one of them
    // hidden, so the visible one fills the space under the divider.
    column->addWidget(m_loading, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("workspace-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical, m_scroll));
    auto *content = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);
    // The one stretch under the rows; rows go in above it.
    m_rows->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    setWorkspaces({}, std::nullopt);
}

void WorkspacePickerSheet::setWorkspaces(const std::vector<Workspace> &workspaces,
                                         const std::optional<std::string> &currentId)
{
    // Old rows go later: this may run while one of them is still delivering its click.
    for (QAbstractButton *row : rows()) {
        // Taking the row out of the layout first drops it at once from rows() and from the insert
        // index below; hiding it stops it painting until the deferred delete runs.
        m_rows->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_loading->setVisible(workspaces.empty());
    m_scroll->setVisible(!workspaces.empty());
    const std::vector<WorkspaceRowModel> models = workspaceRows(workspaces, currentId);
    for (std::size_t i = 0; i < models.size(); ++i) {
        auto *row = new WorkspaceRow(models[i], m_scroll->widget());
        connect(row, &QAbstractButton::clicked, this,
                [this, workspace = workspaces[i]] { m_onSelect(workspace); });
        // Inserting at count - 1 keeps the stretch last: with two rows plus the stretch the count
        // is 3, so the third row goes in at index 2.
        m_rows->insertWidget(m_rows->count() - 1, row);
    }
}

// The stretch item has no widget, so qobject_cast yields null and it is skipped, leaving only the
// row buttons in list order.
QList<QAbstractButton *> WorkspacePickerSheet::rows() const
{
    QList<QAbstractButton *> list;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *row = qobject_cast<QAbstractButton *>(m_rows->itemAt(i)->widget()))
            list << row;
    return list;
}

} // namespace quillpane

#include "WorkspacePickerSheet.moc"
