/*
 * Builds the small widgets the settings tabs repeat, each one parenting its children to itself so
 * they go with it. SwitchRow passes on only the user's clicks as flipped, while setOn changes the
 * switch silently. StatusIndicator keeps its colour in a field and paints the dot itself, leaving
 * the text to a child label.
 */
#include "ui/settings/SettingsRows.h"

#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillpane {

SwitchRow::SwitchRow(const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // No margins of its own, so the row lines up with the card's content; the text column takes
    // stretch 1 and pushes the switch to the trailing edge.
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ToneLabel(title, systemColor(SystemColor::primary), 13, QFont::Medium, this));
    if (!description.isEmpty())
        texts->addWidget(noteLabel(description, 11, this));
    row->addLayout(texts, 1);
    m_toggle = new SwitchToggle(title, this);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    // Unlike toggled, clicked is not emitted by setChecked, so only a user's flip reaches flipped.
    connect(m_toggle, &QAbstractButton::clicked, this, &SwitchRow::flipped);
}

void SwitchRow::setOn(bool on)
{
    const QSignalBlocker blocker(m_toggle);
    m_toggle->setChecked(on);
}

StatusIndicator::StatusIndicator(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 0); // the dot is painted in the margin
    m_text = new ToneLabel(QString(), systemColor(SystemColor::secondary), 11, QFont::Medium, this);
    row->addWidget(m_text);
}

void StatusIndicator::setState(const QString &text, SystemColor color)
{
    m_text->setText(text);
    m_color = color;
    // The label repaints itself when its text changes; the dot needs this request.
    update();
}

QString StatusIndicator::text() const
{
    return m_text->text();
}

void StatusIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolvedColor(systemColor(m_color), *this));
    // The dot's top is half the height less 4, which centres it: a 20-point-high row puts it at 6.
    // Its 8 points fit in the 14-point left margin and leave 6 points before the text.
    painter.drawEllipse(QRectF(0, height() / 2.0 - 4, 8, 8));
}

SettingsCard *settingsSection(QVBoxLayout *&content, int spacing, QWidget *parent)
{
    auto *inner = new QWidget;
    // Expanding sideways is what makes the content span the card's width.
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content = new QVBoxLayout(inner);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(spacing);
    return new SettingsCard(inner, parent);
}

ToneLabel *noteLabel(const QString &text, qreal points, QWidget *parent)
{
    auto *label = new ToneLabel(text, systemColor(SystemColor::secondary), points, QFont::Normal, parent);
    label->setWordWrap(true);
    return label;
}

ToneLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return new ToneLabel(text, systemColor(SystemColor::primary), 13, QFont::Medium, parent);
}

QLabel *codeBox(const QString &text, QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setFont(fixedPitchFont(11, QFont::Normal));
    box->setMargin(8);
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    return box;
}

} // namespace quillpane
