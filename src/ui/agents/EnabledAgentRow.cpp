/*
 * Shows one enabled agent: a badge, a name line with a small green dot, an activity line and a
 * remove button. The constructor only builds and lays these out, so the labels stay empty until
 * setModel fills them from an EnabledAgentRowModel. Pointer enter and leave events switch the
 * remove symbol's opacity between 0.5 and 1.0. Each palette change recolours the two labels.
 */
#include "ui/agents/EnabledAgentRow.h"

#include "ui/agents/AgentBadge.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/PlainSymbolButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A fixed 6 × 6 disc filled with green, resolved against the palette on every paint.
class GreenDot : public QWidget
{
    Q_OBJECT
public:
    explicit GreenDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolvedColor(systemColor(SystemColor::green), *this));
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

EnabledAgentRow::EnabledAgentRow(std::function<void()> onDisable, QWidget *parent)
    : QWidget(parent)
    , m_onDisable(std::move(onDisable))
    , m_badge(new AgentBadge(36, 8, 14, this))
    , m_name(new QLabel(this))
    , m_dot(new GreenDot(this))
    , m_activity(new QLabel(this))
    , m_remove(new PlainSymbolButton("xmark.circle.fill", 18, systemColor(SystemColor::secondary), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 10);
    row->setSpacing(12);
    row->addWidget(m_badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(pixelFont(13, QFont::Medium));
    title->addWidget(m_name);
    title->addWidget(m_dot);
    title->addStretch(1);
    texts->addLayout(title);
    m_activity->setTextFormat(Qt::PlainText);
    m_activity->setFont(pixelFont(11, QFont::Normal));
    texts->addWidget(m_activity);
    row->addLayout(texts);
    row->addStretch(1);
    m_remove->setToolTip(QStringLiteral("Remove"));
    // The symbol starts at half opacity, matching m_hovering's initial false.
    m_remove->setSymbolOpacity(0.5);
    // Through the signal: the handler may delete this row.
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        // An empty handler is checked for, so clicking a row made without one does nothing.
        if (m_onDisable)
            m_onDisable();
    });
    row->addWidget(m_remove);
    applyColors();
}

void EnabledAgentRow::setModel(const EnabledAgentRowModel &model)
{
    // A copy is kept for model(). The dot's visibility comes from showsDot, and the name comes
    // from the model's look.
    m_model = model;
    m_badge->setLook(model.look);
    m_name->setText(QString::fromStdString(model.look.name));
    m_dot->setVisible(model.showsDot);
    m_activity->setText(QString::fromStdString(model.activityText));
}

void EnabledAgentRow::setHovering(bool hovering)
{
    m_hovering = hovering;
    // A hovered row shows the remove symbol fully opaque; otherwise it drops back to half opacity.
    m_remove->setSymbolOpacity(hovering ? 1.0 : 0.5);
}

void EnabledAgentRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void EnabledAgentRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void EnabledAgentRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void EnabledAgentRow::applyColors()
{
    // The name uses the primary colour and the activity line the secondary one, each resolved
    // against this widget's palette.
    setLabelColor(m_name, resolvedColor(systemColor(SystemColor::primary), *this));
    setLabelColor(m_activity, resolvedColor(systemColor(SystemColor::secondary), *this));
}

} // namespace quillpane

#include "EnabledAgentRow.moc"
