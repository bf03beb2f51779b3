#include "ui/widgets/SegmentedControl.h"

#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quillpane {

namespace {

constexpr int kInset = 2;
constexpr qreal kRadius = 6;

class Segment : public QAbstractButton
{
    Q_OBJECT

public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setAutoExclusive(true);
        setFont(scaledFont(12, QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.horizontalAdvance(text()) + 20, metrics.height() + 8 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.08), 0.5));
            painter.setBrush(resolvedColor(systemColor(SystemColor::controlBackground), *this));
            painter.drawRoundedRect(pill, kRadius - kInset, kRadius - kInset);
        }
        const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
        painter.setPen(isChecked() ? primary : resolvedColor(systemColor(SystemColor::secondary), *this));
        if (!isEnabled())
            painter.setOpacity(0.5);
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kInset);
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles[i], this);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { emit activated(i); });
        row->addWidget(segment);
        m_segments.push_back(segment);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return index >= 0 && index < count() ? m_segments[std::size_t(index)] : nullptr;
}

int SegmentedControl::currentIndex() const
{
    for (int i = 0; i < count(); ++i)
        if (m_segments[std::size_t(i)]->isChecked())
            return i;
    return -1;
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (QAbstractButton *chosen = segment(index)) {
        chosen->setChecked(true);
        return;
    }
    // An auto-exclusive button refuses to be unchecked; lift that for the moment of clearing.
    for (QAbstractButton *s : m_segments) {
        if (!s->isChecked())
            continue;
        s->setAutoExclusive(false);
        s->setChecked(false);
        s->setAutoExclusive(true);
    }
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.06));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace quillpane

#include "SegmentedControl.moc"
