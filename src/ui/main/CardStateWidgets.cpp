/*
 * Qt widgets that paint the models CardStateViews builds: the stale badge, the stale banner, the
 * file-access repair banner with its animated Repair button, the shared error and awaiting-data
 * layout, and the last-updated line. The models are set through setModel, which copies the model's
 * texts into labels and shows or hides the widget by its visible flag. Tints are named in the
 * model and turned into colours against the widget only when applied, so the banners, the status
 * view and the indicator apply them again on a palette change; the badge and the button resolve
 * theirs while painting. StateSymbolView draws every symbol, optionally on a tinted circle.
 */
#include "ui/main/CardStateWidgets.h"

#include "ui/style/CardColors.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillpane {

namespace {

// The hierarchical foreground styles: the text colour at falling strengths.
QColor primaryColor(const QWidget &w)
{
    // Every shade is derived from the palette's window text, so all three change when the palette
    // changes.
    return w.palette().color(QPalette::WindowText);
}
QColor secondaryColor(const QWidget &w)
{
    return withAlpha(primaryColor(w), 0.55);
}
QColor tertiaryColor(const QWidget &w)
{
    return withAlpha(primaryColor(w), 0.3);
}

QLabel *plainLabel(int pixels, QFont::Weight weight, QWidget *parent)
{
    // The texts come from card data and errors, so they are shown as plain text.
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // card texts never render as markup
    label->setFont(pixelFont(pixels, weight));
    return label;
}

void fillCapsule(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    // A radius of half the height turns the rounded rectangle into a pill, whatever its width.
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
}

QLinearGradient topToBottom(const QRectF &rect, const QColor &color)
{
    // A vertical gradient from the full colour at the top to the same colour at 80% opacity at the
    // bottom.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, withAlpha(color, 0.8));
    return gradient;
}

} // namespace

// A symbol, optionally on a tinted circle, in a fixed square.
class StateSymbolView : public QWidget
{
    Q_OBJECT
public:
    // The widget is a fixed frame-sized square; the symbol itself is symbolPixels wide, centred in
    // it.
    StateSymbolView(int frame, int symbolPixels, QWidget *parent)
        : QWidget(parent)
        , m_symbolPixels(symbolPixels)
    {
        setFixedSize(frame, frame);
    }
    // An invalid circle colour, the default, means no circle is drawn behind the symbol.
    void set(std::string symbol, QColor color, QColor circle = {})
    {
        m_symbol = std::move(symbol);
        m_color = color;
        m_circle = circle;
        update();
    }
    const std::string &symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_circle.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_circle);
            painter.drawEllipse(QRectF(rect()));
        }
        const double side = m_symbolPixels;
        // For a 44-pixel frame with a 24-pixel symbol the square starts at (44 - 24) / 2 = 10 on
        // each axis.
        const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
        SymbolCatalog::paint(painter, square, m_symbol, m_color);
    }

private:
    int m_symbolPixels;
    std::string m_symbol;
    QColor m_color;
    QColor m_circle;
};

// Maps a model's named tint to a system colour resolved against the given widget's current
// appearance.
QColor stateTintColor(StateTint tint, const QWidget &widget)
{
    switch (tint) {
    case StateTint::gray:
        return resolvedColor(systemColor(SystemColor::gray), widget);
    case StateTint::orange:
        return resolvedColor(systemColor(SystemColor::orange), widget);
    case StateTint::yellow:
        return resolvedColor(systemColor(SystemColor::yellow), widget);
    case StateTint::red:
        return resolvedColor(systemColor(SystemColor::red), widget);
    case StateTint::blue:
        // Blue falls through to the return below, which also covers any other value of the enum.
        break;
    }
    return resolvedColor(systemColor(SystemColor::blue), widget);
}

// --- StaleDataBadge

StaleDataBadge::StaleDataBadge(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new StateSymbolView(8, 8, this))
    , m_text(plainLabel(9, QFont::DemiBold, this))
{
    // The badge is an 8-pixel white symbol beside small white text, on a capsule painted in
    // paintEvent.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    setLabelColor(m_text, Qt::white);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Applying the default model in the constructor leaves a new badge hidden until a visible
    // model arrives.
    setModel(m_model);
}

void StaleDataBadge::setModel(const StaleBadgeModel &model)
{
    m_model = model;
    // The symbol is always white; only the capsule behind it carries the model's tint.
    m_symbol->set(model.symbol, Qt::white);
    m_text->setText(QString::fromStdString(model.text));
    setToolTip(QString::fromStdString(model.tooltip));
    setVisible(model.visible);
    update();
}

void StaleDataBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = stateTintColor(m_model.tint, *this);
    // The capsule is one pixel shorter than the widget, and a copy moved down one pixel at 30%
    // opacity paints first, so it shows as a thin shadow line at the bottom edge.
    const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -1); // room for the shadow
    fillCapsule(painter, capsule.translated(0, 1), withAlpha(tint, 0.3));
    fillCapsule(painter, capsule, topToBottom(capsule, tint));
}

// --- StaleDataBanner

StaleDataBanner::StaleDataBanner(QWidget *parent)
    : QWidget(parent)
    , m_icon(new StateSymbolView(20, 9, this))
    , m_message(plainLabel(11, QFont::Medium, this))
    , m_tag(plainLabel(9, QFont::DemiBold, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The message wraps without a height limit, so the banner grows to fit a long message.
    m_message->setWordWrap(true); // the banner shows the whole message
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    // The tag's contents margins pad its text, so the capsule painted behind the tag's geometry
    // extends past the text itself.
    m_tag->setContentsMargins(6, 3, 6, 3);
    row->addWidget(m_tag, 0, Qt::AlignVCenter);
    // The default model is hidden, so a new banner stays out of view until setModel receives a
    // visible one.
    setModel(m_model);
}

void StaleDataBanner::setModel(const StaleBannerModel &model)
{
    m_model = model;
    m_message->setText(QString::fromStdString(model.message));
    m_tag->setText(QString::fromStdString(model.tag));
    applyColors();
    // Colours are applied before showing, so the banner never appears with the previous model's
    // tint.
    setVisible(model.visible);
}

void StaleDataBanner::applyColors()
{
    const QColor tint = stateTintColor(m_model.tint, *this);
    m_icon->set(m_model.symbol, tint, withAlpha(tint, 0.15));
    setLabelColor(m_message, secondaryColor(*this));
    setLabelColor(m_tag, tint);
    update();
}

void StaleDataBanner::changeEvent(QEvent *event)
{
    // Label colours and the symbol's tint are set explicitly, so they are worked out again from
    // the new palette; the base class still handles the event afterwards.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void StaleDataBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = stateTintColor(m_model.tint, *this);
    // A very faint wash of the tint across the whole banner, and a stronger capsule behind the tag
    // label.
    painter.fillRect(rect(), withAlpha(tint, 0.04));
    fillCapsule(painter, QRectF(m_tag->geometry()), withAlpha(tint, 0.12));
}

// --- RepairButton

RepairButton::RepairButton(QWidget *parent)
    : QPushButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setText("Repair");
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    m_animation->setDuration(200);
    // OutBack overshoots the end value slightly before settling, so the button grows a little past
    // 1.05 and back.
    m_animation->setEasingCurve(QEasingCurve::OutBack); // a short spring-like overshoot
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toDouble();
        update();
    });
}

QSize RepairButton::sizeHint() const
{
    const QFontMetrics metrics(pixelFont(10, QFont::DemiBold));
    // Left padding 10, a 9-pixel symbol, a 4-pixel gap, the text and right padding 10; the height
    // is 5 above and below the taller of the symbol and a text line.
    const int width = 10 + 9 + 4 + metrics.horizontalAdvance(text()) + 10;
    // std::max needs the algorithm header, which this file does not include itself.
    const int height = 5 + std::max(9, metrics.height()) + 5;
    // Room to grow under the pointer without being clipped.
    return QSize(int(width * 1.05) + 2, int(height * 1.05) + 2);
}

// The animation starts from the current scale, not from 1.0 or 1.05, so leaving halfway through a
// grow shrinks back from where it was without a jump.
void RepairButton::setHovering(bool hovering)
{
    m_hovering = hovering;
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(repairButtonScale(hovering));
    m_animation->start();
}

void RepairButton::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QPushButton::enterEvent(event);
}

void RepairButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QPushButton::leaveEvent(event);
}

void RepairButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = pixelFont(10, QFont::DemiBold);
    const QFontMetrics metrics(font);
    const double contentWidth = 9 + 4 + metrics.horizontalAdvance(text());
    // contentWidth plus 10 on each side equals the unscaled width that sizeHint reserves, before
    // its 5% and 2-pixel allowance.
    const double w = contentWidth + 20;
    const double h = std::max(9, metrics.height()) + 10;
    // Moving the origin to the centre before scaling makes the capsule grow evenly in every
    // direction around the middle.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_scale, m_scale);
    const QRectF capsule(-w / 2, -h / 2, w, h);
    const QColor orange = stateTintColor(StateTint::orange, *this);
    fillCapsule(painter, capsule, topToBottom(capsule, orange));
    // Coordinates are now around the centre, so a top of -4.5 centres the 9-pixel symbol
    // vertically.
    const QRectF symbol(capsule.left() + 10, -4.5, 9, 9);
    SymbolCatalog::paint(painter, symbol, "arrow.clockwise", Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text box starts 4 pixels after the symbol and spans the capsule's height, with its text
    // vertically centred.
    painter.drawText(QRectF(symbol.right() + 4, capsule.top(), metrics.horizontalAdvance(text()) + 1, h),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- FileAccessRepairBanner

FileAccessRepairBanner::FileAccessRepairBanner(const Uuid &cardId, std::function<void(const Uuid &)> repair,
                                               QWidget *parent)
    : QWidget(parent)
    , m_cardId(cardId)
    , m_repair(std::move(repair))
    , m_title(plainLabel(11, QFont::DemiBold, this))
    , m_subtitle(plainLabel(10, QFont::Medium, this))
    , m_button(new RepairButton(this))
{
    // The icon is not kept as a member; applyColors finds it again by this object name.
    auto *icon = new StateSymbolView(24, 11, this);
    icon->setObjectName("repairIcon");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    row->addLayout(column);
    row->addStretch(1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    // The texts come from a default-constructed model, so they are the fixed file-access wording;
    // this banner does not set its own visibility.
    m_title->setText(QString::fromStdString(m_model.title));
    m_subtitle->setText(QString::fromStdString(m_model.subtitle));
    m_button->setText(QString::fromStdString(m_model.buttonText));
    // A click passes this banner's card id to the callback; with no callback it does nothing.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_repair)
            m_repair(m_cardId);
    });
    applyColors();
}

void FileAccessRepairBanner::applyColors()
{
    const QColor orange = stateTintColor(StateTint::orange, *this);
    // Guarded by the lookup, so a missing icon only skips its colouring.
    if (auto *icon = findChild<StateSymbolView *>("repairIcon"))
        icon->set(m_model.symbol, orange, withAlpha(orange, 0.15));
    setLabelColor(m_title, primaryColor(*this));
    setLabelColor(m_subtitle, secondaryColor(*this));
    update();
}

void FileAccessRepairBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void FileAccessRepairBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Unlike the other banners, the tint here is always orange, not taken from a model.
    painter.fillRect(rect(), withAlpha(stateTintColor(StateTint::orange, *this), 0.06));
}

// --- StatusContentView

StatusContentView::StatusContentView(QWidget *parent)
    : QWidget(parent)
    , m_icon(new StateSymbolView(44, 24, this))
    , m_title(plainLabel(14, QFont::DemiBold, this))
    , m_message(plainLabel(12, QFont::Normal, this))
    , m_footnote(plainLabel(11, QFont::Medium, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(m_title);
    m_message->setWordWrap(true);
    // At most two lines: anything longer is cut.
    m_message->setMaximumHeight(2 * QFontMetrics(m_message->font()).lineSpacing());
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_message);
    m_footnote->setContentsMargins(0, 2, 0, 0);
    column->addWidget(m_footnote);
    row->addLayout(column, 1);
    // The initial model is the default one, empty and grey; subclasses set their own model after
    // this constructor returns.
    setModel(m_model);
}

void StatusContentView::setModel(const StatusContentModel &model)
{
    m_model = model;
    m_title->setText(QString::fromStdString(model.title));
    m_message->setText(QString::fromStdString(model.message));
    m_footnote->setText(QString::fromStdString(model.footnote));
    // The footnote's row is hidden when it is empty, so the column has no blank gap at the bottom.
    m_footnote->setVisible(!model.footnote.empty());
    applyColors();
}

void StatusContentView::applyColors()
{
    const QColor tint = stateTintColor(m_model.tint, *this);
    // The symbol is drawn at 80% of the tint on a circle at 8%, and the three labels take the
    // primary, secondary and tertiary text shades.
    m_icon->set(m_model.symbol, withAlpha(tint, 0.8), withAlpha(tint, 0.08));
    setLabelColor(m_title, primaryColor(*this));
    setLabelColor(m_message, secondaryColor(*this));
    setLabelColor(m_footnote, tertiaryColor(*this));
}

void StatusContentView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

ErrorCardView::ErrorCardView(const std::string &message, CardErrorType type, QWidget *parent)
    : StatusContentView(parent)
{
    // The message and type are handed to setError; the other constructor takes a finished model
    // instead.
    setError(message, type);
}

ErrorCardView::ErrorCardView(const StatusContentModel &model, QWidget *parent)
    : StatusContentView(parent)
{
    setModel(model);
}

AwaitingPushView::AwaitingPushView(QWidget *parent)
    : StatusContentView(parent)
{
    // The model is built from an awaiting-push result, so the view always starts with the
    // waiting-for-data look.
    setModel(awaitingPushContent(CardFetchResult::awaitingPush()));
}

// --- StaleDataIndicator

StaleDataIndicator::StaleDataIndicator(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new StateSymbolView(9, 9, this))
    , m_text(plainLabel(10, QFont::Normal, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Hidden until a visible model arrives, since the default model has no text and is not
    // visible.
    setModel(m_model);
}

void StaleDataIndicator::setModel(const StaleIndicatorModel &model)
{
    m_model = model;
    m_text->setText(QString::fromStdString(model.text));
    applyColors();
    setVisible(model.visible);
}

void StaleDataIndicator::applyColors()
{
    // Symbol and text share one colour, orange at 80%; the model supplies only the symbol and the
    // text.
    const QColor color = withAlpha(stateTintColor(StateTint::orange, *this), 0.8);
    m_symbol->set(m_model.symbol, color);
    setLabelColor(m_text, color);
}

void StaleDataIndicator::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

} // namespace quillpane

#include "CardStateWidgets.moc"
