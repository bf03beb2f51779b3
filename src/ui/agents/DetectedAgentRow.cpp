/*
 * Shows one detected agent built from a copy of its DetectedAgentRowModel: a symbol, the name and
 * directory labels, and an Enable button that calls the onEnable handler. paintEvent fills a faint
 * rounded square at the symbol's geometry. Child widgets paint after their parent, so the square
 * sits behind the symbol. The label colours are resolved again on each palette change.
 */
#include "ui/agents/DetectedAgentRow.h"

#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/SymbolView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

DetectedAgentRow::DetectedAgentRow(const DetectedAgentRowModel &model, std::function<void()> onEnable,
                                   QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_onEnable(std::move(onEnable))
    , m_icon(new SymbolView(model.icon, 14, systemColor(SystemColor::secondary), this, 36))
    , m_name(new QLabel(QString::fromStdString(model.name), this))
    , m_directory(new QLabel(QString::fromStdString(model.directory), this))
    , m_enable(new QPushButton(QStringLiteral("Enable"), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 10);
    row->setSpacing(12);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(pixelFont(13, QFont::Medium));
    texts->addWidget(m_name);
    m_directory->setTextFormat(Qt::PlainText);
    m_directory->setFont(pixelFont(11, QFont::Normal));
    texts->addWidget(m_directory);
    row->addLayout(texts);
    row->addStretch(1);
    m_enable->setFont(pixelFont(11, QFont::Normal));
    connect(m_enable, &QAbstractButton::clicked, this, [this] {
        // An empty handler is checked for, so a row made without one does nothing when clicked.
        if (m_onEnable)
            m_onEnable();
    });
    row->addWidget(m_enable);
    applyColors();
}

void DetectedAgentRow::paintEvent(QPaintEvent *)
{
    // The icon's faint square, behind the symbol.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is primary at 8% alpha, resolved on every paint, so it follows the current
    // palette without help from changeEvent.
    painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.08));
    // The symbol's geometry is in this widget's coordinates, so the square follows wherever the
    // layout puts the symbol.
    painter.drawRoundedRect(QRectF(m_icon->geometry()), 8, 8);
}

void DetectedAgentRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void DetectedAgentRow::applyColors()
{
    // The name and directory colours are resolved against this widget's palette; changeEvent calls
    // this again when the palette changes.
    setLabelColor(m_name, resolvedColor(systemColor(SystemColor::primary), *this));
    setLabelColor(m_directory, resolvedColor(systemColor(SystemColor::secondary), *this));
}

} // namespace quillpane
