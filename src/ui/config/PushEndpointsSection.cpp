/*
 * Builds the "Push Endpoints" section from three widgets. PushEndpointRow is a shaded address line
 * with a copy button. CopyableExampleView is a foldable command box. PushEndpointsSection stacks a
 * server note, the address rows and the example. The row count and labels are fixed at
 * construction from pushEndpointRows. refresh then rereads the server's port and paths and fills
 * in the values. The note has its own path: it is recomputed on each refresh and on every change
 * signal from the server.
 */
#include "ui/config/PushEndpointsSection.h"

#include "push/LocalPushServer.h"
#include "ui/config/SheetFieldModels.h"
#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// Fills the whole widget with a rounded rectangle (radius 6) in the resolved primary colour at the
// given alpha, giving a faint tint that follows the theme.
void paintShade(QWidget &widget, double alpha)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::primary), widget), alpha));
    painter.drawRoundedRect(QRectF(widget.rect()), 6, 6);
}

// The example's body: the same faint tint as the rows, behind the command and its copy button.
class ShadedBox : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { paintShade(*this, 0.03); }
};

} // namespace

// Lays out symbol, label, value and copy button in one line; the value stays empty until setValue.
PushEndpointRow::PushEndpointRow(std::string symbol, const QString &label, Clipboard &clipboard, Scheduler &scheduler,
                                 QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    row->addWidget(new SymbolView(std::move(symbol), 12, systemColor(SystemColor::secondary), this, 16));
    m_label = new ToneLabel(label, systemColor(SystemColor::secondary), 12, QFont::Medium, this);
    row->addWidget(m_label);
    m_value = new ElidedLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    // Middle elision keeps both the scheme or folder at the start and the identifier at the end
    // readable in a narrow sheet.
    m_value->setElideMode(Qt::ElideMiddle);
    m_value->setFont(fixedPitchFont(11, QFont::Normal));
    row->addWidget(m_value, 1);
    // The copy button copies what setValue hands it, not the label's elided text, so the full
    // address reaches the clipboard.
    m_copy = new CopyButton(CopyButton::Style::symbolOnly, clipboard, scheduler, this);
    m_copy->setToolTip(tr("Copy to clipboard"));
    row->addWidget(m_copy);
}

// Displayed text and copied value are always set together, so they cannot drift apart.
void PushEndpointRow::setValue(const std::string &value)
{
    m_value->setText(qtext(value));
    m_copy->setValue(value);
}

QString PushEndpointRow::label() const
{
    return m_label->text();
}

void PushEndpointRow::paintEvent(QPaintEvent *)
{
    paintShade(*this, 0.03);
}

// The body starts hidden with a right arrow. The checkable header drives setExpanded through
// toggled.
CopyableExampleView::CopyableExampleView(const QString &title, Clipboard &clipboard, Scheduler &scheduler,
                                         QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("exampleHeader"));
    m_header->setAutoRaise(true);
    m_header->setCheckable(true);
    m_header->setText(title);
    m_header->setArrowType(Qt::RightArrow);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(m_header, 0, Qt::AlignLeft);

    m_body = new ShadedBox(this);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    m_command = new QLabel(m_body);
    m_command->setTextFormat(Qt::PlainText);
    // Selectable but not editable, so part of the command can be copied by hand as well as with
    // the button.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_command->setFont(fixedPitchFont(11, QFont::Normal));
    m_command->setWordWrap(true);
    row->addWidget(m_command, 1, Qt::AlignTop);
    m_copy = new CopyButton(CopyButton::Style::labelled, clipboard, scheduler, m_body);
    row->addWidget(m_copy, 0, Qt::AlignTop);
    column->addWidget(m_body);
    m_body->hide();
    connect(m_header, &QToolButton::toggled, this, &CopyableExampleView::setExpanded);
}

void CopyableExampleView::setCommand(const std::string &command)
{
    m_command->setText(qtext(command));
    m_copy->setValue(command);
}

// Reads the body's explicit hidden flag rather than its visibility, so the answer holds even while
// the section itself is off screen.
bool CopyableExampleView::isExpanded() const
{
    return !m_body->isHidden();
}

// Also called from the header's toggled signal; setChecked with the state it already has emits
// nothing, so there is no loop. Called directly, it keeps header check, arrow and body in step.
void CopyableExampleView::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
}

QAbstractButton *CopyableExampleView::header() const
{
    return m_header;
}

QString CopyableExampleView::commandText() const
{
    return m_command->text();
}

// Construction order matters: the rows must exist before refresh runs, and refreshNote needs
// m_noteText.
PushEndpointsSection::PushEndpointsSection(StateEditor edit, const LocalPushServer *server, Clipboard &clipboard,
                                           Scheduler &scheduler, QWidget *parent)
    : SheetPart(std::move(edit), parent)
    , m_server(server)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_note = fieldWarningRow(QString(), this);
    m_note->setObjectName(QStringLiteral("pushServerNote"));
    // The warning row's text label is found by type; refreshNote writes through this pointer.
    m_noteText = m_note->findChild<ToneLabel *>();
    column->addWidget(m_note);
    // Called with port 0 and empty paths only to learn each row's label and symbol. This fixes the
    // number of rows that refresh later fills by index.
    for (const PushEndpointRowModel &model : pushEndpointRows(0, {}, {}, {})) {
        auto *row = new PushEndpointRow(model.symbol, qtext(model.label), clipboard, scheduler, this);
        column->addWidget(row);
        m_rows.push_back(row);
    }
    m_example = new CopyableExampleView(tr("Example curl command"), clipboard, scheduler, this);
    column->addWidget(m_example);
    // With no server there is no signal to follow, and the note stays empty and hidden.
    if (m_server)
        connect(m_server, &LocalPushServer::changed, this, &PushEndpointsSection::refreshNote);
    refreshNote();
}

QString PushEndpointsSection::serverNoteText() const
{
    return m_noteText->text();
}

void PushEndpointsSection::refreshNote()
{
    // Without a server in this process there is nothing to say about one.
    std::string note;
    if (m_server)
        note = pushEndpointsServerNote({ m_server->serverEnabled(), m_server->httpServerEnabled(),
                                         m_server->unixSocketEnabled(), m_server->fileWatcherEnabled(),
                                         m_server->httpPortProblem() });
    m_noteText->setText(qtext(note));
    // An empty note means every transport is on and listening, so the whole row hides.
    m_note->setVisible(!note.empty());
}

void PushEndpointsSection::refresh(const CardEditorState &state)
{
    // Read anew each time: the server's port and paths as they are now.
    const std::uint16_t port = m_server ? m_server->httpPort() : 0;
    const std::string socket = m_server ? m_server->unixSocketPath() : std::string();
    const std::string folder = m_server ? m_server->watchDirectory() : std::string();
    const std::vector<PushEndpointRowModel> models = pushEndpointRows(port, socket, folder, state.pushIdentifier);
    for (std::size_t i = 0; i < models.size(); ++i)
        m_rows[i]->setValue(models[i].value);
    // The example uses the same port and identifier as the HTTP row, so the two always match.
    m_example->setCommand(examplePushCommand(port, state.pushIdentifier));
    // Rereads the switches too, in case they changed without a signal reaching this section.
    refreshNote();
}

void PushEndpointsSection::hideEvent(QHideEvent *event)
{
    // The example opens folded each time the section comes back.
    m_example->setExpanded(false);
    SheetPart::hideEvent(event);
}

} // namespace quillpane

#include "PushEndpointsSection.moc"
