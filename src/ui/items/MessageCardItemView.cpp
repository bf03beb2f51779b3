/*
 * Turns a message card into a MessageModel and shows it as a chat row. messageModel finds link
 * runs with an ICU regex and decides whether the message carries a picture. MessageBubble lays out
 * and paints the text and picture, and MessageCardItemView arranges avatar, title, bubble and
 * subtitle in an order that follows the sent side. setCard rebuilds the model and hands it to the
 * bubble, whose setModel resets the picture state only when the image source changes;
 * requestPicture then asks the image loader for a copy sized to the current width. partsFor is the
 * one geometry computation shared by heightForWidth, painting, the spinner's position and
 * pictureRect.
 */
#include "ui/items/MessageCardItemView.h"

#include "model/Text.h"
#include "platform/UrlOpener.h"
#include "ui/items/ImageLoader.h"
#include "ui/items/ParsedURL.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/WrappingLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <unicode/regex.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

namespace quillpane {

namespace {

// Corner radius of the bubble itself.
constexpr int kRadius = 16;
// Corner radius of a loaded picture, inset inside the bubble.
constexpr int kPictureRadius = 12;
// Caps both the fitted picture height in partsFor and naturalWidth, and the height bound of each
// load request.
constexpr int kMaxPictureHeight = 200;

// "https?://[^\s]+", case-insensitive, on ICU's engine: \s is Unicode white space. Built once;
// it is fixed, so failing to compile it is a programming error.
const icu::RegexPattern &linkPattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error {};
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(u"https?://[^\\s]+"), UREGEX_CASE_INSENSITIVE, error, status));
        // Aborting here means linkPattern never hands out a null pattern, so callers dereference
        // it without checks.
        if (U_FAILURE(status) || !compiled)
            std::abort();
        return compiled;
    }();
    return *pattern;
}

// Extensions are matched lowercased and without the dot, as imageSourceOf extracts them.
const std::set<std::string> &imageExtensions()
{
    static const std::set<std::string> extensions { "png", "jpg", "jpeg", "gif", "webp", "svg" };
    return extensions;
}

// An explicit non-empty card image wins. Otherwise the trimmed message itself is the source when
// it starts with "data:image/" or is an http(s) URL whose last path segment ends in a listed
// extension. For example, path "/a/photo.PNG" gives segment "photo.PNG", dot at 5 and extension
// "png", so it is kept.
std::optional<std::string> imageSourceOf(const CardData &card, const std::string &message)
{
    if (card.image && !card.image->empty())
        return card.image;
    const std::string trimmed = text::trimmed(message);
    if (trimmed.empty())
        return std::nullopt;
    // rfind with position 0 is a case-sensitive prefix test.
    if (trimmed.rfind("data:image/", 0) == 0)
        return trimmed;
    const auto url = parsedURL(trimmed);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const QString last = url->path().section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // Rejects segments with no dot (-1) and segments that begin with it, such as ".png" (0).
    if (dot <= 0)
        return std::nullopt;
    if (!imageExtensions().count(last.mid(dot + 1).toLower().toStdString()))
        return std::nullopt;
    return trimmed;
}

// The text with its link runs coloured and underlined.
QList<QTextLayout::FormatRange> linkFormats(const MessageModel &model, const QWidget &widget)
{
    QList<QTextLayout::FormatRange> formats;
    // Sent bubbles are a solid colour, so links there are near-white at 85 % alpha. Received
    // bubbles use the system blue resolved for this widget.
    const QColor color = model.isSent ? QColor(255, 255, 255, int(0.85 * 255))
                                      : resolvedColor(systemColor(SystemColor::blue), widget);
    // The runs index model.text in UTF-16 units. layOutText swaps each newline for one
    // LineSeparator, so these offsets still line up in the layout's text.
    for (const auto &[start, length] : model.linkRuns) {
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(length);
        range.format.setForeground(color);
        range.format.setFontUnderline(true);
        range.format.setUnderlineColor(color);
        formats.push_back(range);
    }
    return formats;
}

} // namespace

// A card whose value is not a message yields empty text. The bubble colour falls back from
// card.color to blue (sent) or gray (received). The avatar colour tries iconColor, then
// card.color, then that same fallback.
MessageModel messageModel(const CardData &card)
{
    MessageModel model;
    const auto *message = card.value.getIf<CardValueType::message>();
    const std::string raw = message ? *message : std::string();
    model.text = DisplayText::bounded(raw);
    model.isSent = card.displayMode == "sent";
    model.textColor = model.isSent ? systemColor(SystemColor::white) : systemColor(SystemColor::primary);
    const AdaptiveColor base = systemColor(model.isSent ? SystemColor::blue : SystemColor::gray);
    model.bubbleBase = colorFromString(card.color).value_or(base);
    model.avatarBase = colorFromString(card.iconColor).value_or(colorFromString(card.color).value_or(base));
    model.avatar = itemLead(card, model.avatarBase);
    model.title = card.title;
    model.subtitle = card.subtitle;

    // ICU reads QString's own UTF-16 buffer, so match start and end are QString positions usable
    // directly for mid and for the format ranges.
    const icu::UnicodeString input(reinterpret_cast<const char16_t *>(model.text.utf16()),
                                   int32_t(model.text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(linkPattern().matcher(input, status));
    // The loop stops at the first ICU error or when no further match exists. Status is rechecked
    // after find because find can set it.
    while (U_SUCCESS(status) && matcher && matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        model.linkRuns.emplace_back(start, end - start);
        // Every match becomes an underlined run, but only matches that parse join links. The two
        // vectors can therefore differ in length, and the first link need not be the first run.
        if (auto url = parsedURL(model.text.mid(start, end - start).toStdString()))
            model.links.push_back(*url);
    }

    model.imageSource = imageSourceOf(card, raw);
    // imageOnly is false only when card.image is set and the message has non-blank text, which
    // then shows as a caption. A picture taken from the message text itself hides that text.
    if (model.imageSource)
        model.imageOnly = !card.image || card.image->empty() || text::trimmed(raw).empty();
    return model;
}

// --- MessageBubble

MessageBubble::MessageBubble(ItemViewServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_spinner(new ActivityIndicator(20, this))
{
    // The spinner stays hidden until placeSpinner sees the loading state.
    m_spinner->hide();
    setFont(pixelFont(13, QFont::Normal));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the column ask partsFor for the height at whatever width it assigns.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MessageBubble::setModel(const MessageModel &model)
{
    // Compared before m_model is overwritten. An unchanged source keeps a loaded image and its
    // state, so repeated setCard calls neither reload nor flash the spinner.
    const bool samePicture = model.imageSource == m_model.imageSource;
    m_model = model;
    // The pointing-hand cursor appears only when a click would open something.
    setCursor(m_model.links.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (!samePicture) {
        m_image = {};
        m_requested = {};
        m_picture = Picture::none;
        if (m_model.imageSource) {
            // The outcome is none for a source that is neither "data:image/" text nor a parseable
            // URL. It is failed when there is no image service, or for other "data:" text that
            // parses. Everything else starts loading.
            const std::string &source = *m_model.imageSource;
            const bool dataImage = source.rfind("data:image/", 0) == 0;
            const bool parses = parsedURL(source).has_value();
            // Only http(s) is fetched and only "data:image/" is decoded: any other data text
            // fails as a URL the loader never fetches.
            if (!dataImage && !parses)
                m_picture = Picture::none;
            else if (!m_services.images || (!dataImage && source.rfind("data:", 0) == 0))
                m_picture = Picture::failed;
            else
                m_picture = Picture::loading;
        }
        // Runs after the state is set; requestPicture returns at once for none and failed.
        requestPicture();
    }
    placeSpinner();
    updateGeometry();
    update();
}

// The spinner is centred on the placeholder rectangle that partsFor gives for the current width.
void MessageBubble::placeSpinner()
{
    const bool loading = m_picture == Picture::loading;
    if (loading) {
        const QPointF centre = partsFor(width()).picture.center();
        m_spinner->move(int(centre.x()) - m_spinner->width() / 2, int(centre.y()) - m_spinner->height() / 2);
    }
    m_spinner->setVisible(loading);
}

void MessageBubble::requestPicture()
{
    // Loaded is included so that growing the widget can fetch a larger copy.
    if (m_picture != Picture::loading && m_picture != Picture::loaded)
        return;
    // Subtracting 8 matches partsFor's 4-pixel inset on each side. At zero width nothing is
    // requested yet; resizeEvent retries.
    const int width = this->width() - 8;
    if (width <= 0)
        return;
    const double ratio = devicePixelRatioF();
    // The width is rounded up to a multiple of 128 device pixels so small resizes do not trigger
    // reloads. Example: width 300 at ratio 2 gives 600/128 = 4.69, ceil 5, bound 640×400.
    const QSize bound(int(std::ceil(width * ratio / 128.0)) * 128, int(std::ceil(kMaxPictureHeight * ratio)));
    // An earlier request at least as wide covers this one, so shrinking never reloads.
    if (m_requested.isValid() && m_requested.width() >= bound.width())
        return;
    m_requested = bound;
    // The source is copied into the callback so it can be compared with the model current when the
    // result arrives. loading and loaded are only set when imageSource holds a value.
    const std::string source = *m_model.imageSource;
    m_services.images->load(QString::fromStdString(source), bound, this,
                            [this, source](const ImageLoader::Result &r) {
                                // A result for a source that has since been replaced is dropped.
                                if (m_model.imageSource != source)
                                    return;
                                // A failed reload while already loaded keeps the earlier image,
                                // because the else-branch only acts in the loading state.
                                if (r.ok) {
                                    m_image = r.image;
                                    m_picture = Picture::loaded;
                                } else if (m_picture == Picture::loading) {
                                    // A data text that fails and is no URL either leaves no picture at all.
                                    m_picture = parsedURL(source) ? Picture::failed : Picture::none;
                                }
                                placeSpinner();
                                updateGeometry();
                                update();
                            });
}

qreal MessageBubble::layOutText(QTextLayout &layout, qreal width) const
{
    QString shown = m_model.text;
    // Line separators break lines inside one paragraph. Replacing one character with one character
    // keeps the link offsets valid.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    // Long links with no spaces may still wrap mid-word.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(linkFormats(m_model, *this));
    qreal y = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is clamped to at least 1 so a zero or negative width does not reach QTextLine.
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        // Text past DisplayText::kMaxLines lines is neither laid out nor drawn.
        if (++lines == DisplayText::kMaxLines)
            break;
    }
    layout.endLayout();
    // Empty text still reserves one line of height.
    return std::max<qreal>(y, QFontMetricsF(font()).height());
}

// Text alone is padded 12 px at the sides and 8 px at top and bottom; one 16 px line gives height
// 32. With a source, content is inset 4 px and the caption follows a 4 px gap with 8 px below.
// Example: a 400×300 image at width 208 fits 200×200 as 200×150, so y = 158. A one-line caption
// then gives 158+4+16+8 = 186.
MessageBubble::Parts MessageBubble::partsFor(int width) const
{
    Parts parts;
    QTextLayout layout;
    if (!m_model.imageSource) {
        const qreal h = layOutText(layout, width - 24);
        parts.text = QRectF(12, 8, width - 24, h);
        parts.height = int(std::ceil(h)) + 16;
        return parts;
    }
    qreal y = 0;
    const qreal element = width - 8;
    switch (m_picture) {
    case Picture::loading:
        parts.picture = QRectF(4, 4, element, 100);
        y = 4 + 100 + 4;
        break;
    case Picture::loaded: {
        const QSizeF fitted =
            QSizeF(m_image.size()).scaled(QSizeF(element, kMaxPictureHeight), Qt::KeepAspectRatio);
        parts.picture = QRectF(QPointF(4, 4), fitted);
        y = 4 + fitted.height() + 4;
        break;
    }
    case Picture::failed: {
        // A failed picture shows the message text in its place, inset a further 8 px at the sides.
        const qreal h = layOutText(layout, element - 16);
        parts.failure = QRectF(4 + 8, 4 + 4, element - 16, h);
        y = 4 + 4 + h + 4 + 4;
        break;
    }
    case Picture::none:
        break;
    }
    if (!m_model.imageOnly) {
        if (y > 0)
            y += 4;
        const qreal h = layOutText(layout, width - 24);
        parts.text = QRectF(12, y, width - 24, h);
        y += h + 8;
    }
    parts.height = int(std::ceil(y));
    return parts;
}

QRectF MessageBubble::pictureRect() const
{
    // Empty unless an image has actually loaded.
    return m_picture == Picture::loaded ? partsFor(width()).picture : QRectF();
}

// Text width is the widest unwrapped line plus 24 px padding and one spare pixel. A loaded picture
// counts at the width it has when capped to 200 px high, plus 8 px inset: 400×300 gives 267+8 =
// 275. A loading picture reserves 200 px.
int MessageBubble::naturalWidth() const
{
    const QFontMetricsF metrics(font());
    qreal text = 0;
    for (const QString &line : m_model.text.split(QLatin1Char('\n')))
        text = std::max(text, metrics.horizontalAdvance(line));
    const int textWidth = int(std::ceil(text)) + 24 + 1;
    if (!m_model.imageSource)
        return textWidth;
    int picture = 0;
    if (m_picture == Picture::loaded)
        picture = int(std::ceil(QSizeF(m_image.size())
                                    .scaled(QSizeF(4096, kMaxPictureHeight), Qt::KeepAspectRatio)
                                    .width())) +
            8;
    else if (m_picture == Picture::loading)
        picture = 200;
    else if (m_picture == Picture::failed)
        picture = textWidth;
    // For a picture-only bubble, the text width is ignored.
    return std::max(picture, m_model.imageOnly ? 0 : textWidth);
}

int MessageBubble::heightForWidth(int width) const
{
    return partsFor(width).height;
}

QSize MessageBubble::sizeHint() const
{
    // The preferred width is capped at 4096.
    const int width = std::min(naturalWidth(), 4096);
    return { width, heightForWidth(width) };
}

QSize MessageBubble::minimumSizeHint() const
{
    // The minimum is at most 40 px wide and one line tall, so the column can squeeze the bubble.
    return { std::min(naturalWidth(), 40), QFontMetrics(font()).height() };
}

void MessageBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Sent bubbles are filled solid; received ones at 12 % of the base colour. Clipping to the
    // rounded shape keeps picture and text inside the corners.
    const QRectF frame(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, kRadius, kRadius);
    const QColor base = resolvedColor(m_model.bubbleBase, *this);
    painter.fillPath(shape, withAlpha(base, m_model.isSent ? 1.0 : 0.12));
    painter.setClipPath(shape);

    // This uses the same geometry as heightForWidth, so drawing matches the size the layout
    // granted.
    const Parts parts = partsFor(width());
    painter.setPen(resolvedColor(m_model.textColor, *this));
    // Text is laid out again at the area's width. Its colour is the painter's pen set above, with
    // the link formats overriding it on link runs.
    const auto drawText = [&](const QRectF &area) {
        QTextLayout layout;
        layOutText(layout, area.width());
        layout.draw(&painter, area.topLeft());
    };
    if (m_picture == Picture::loaded) {
        QPainterPath rounded;
        rounded.addRoundedRect(parts.picture, kPictureRadius, kPictureRadius);
        painter.save();
        painter.setClipPath(rounded, Qt::IntersectClip);
        painter.drawImage(parts.picture, m_image);
        painter.restore();
    } else if (m_picture == Picture::failed) {
        drawText(parts.failure);
    }
    if (!parts.text.isNull())
        drawText(parts.text);

    if (!m_model.isSent) {
        // The received bubble's 15 % hairline is drawn unclipped and inset half a pixel so the 1
        // px stroke lies fully inside the frame.
        painter.setClipping(false);
        painter.setPen(QPen(withAlpha(base, 0.15), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    }
}

void MessageBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider widget may need a larger picture copy and a re-centred spinner.
    requestPicture();
    placeSpinner();
}

void MessageBubble::mousePressEvent(QMouseEvent *event)
{
    // A click needs a left press inside this widget followed by a left release still inside it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MessageBubble::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // Opening goes through the parent view, so a bubble not parented by a MessageCardItemView does
    // nothing on click.
    if (click)
        if (auto *view = dynamic_cast<MessageCardItemView *>(parentWidget()))
            view->open();
    event->accept();
}

// --- MessageCardItemView

namespace {

// The round avatar: the symbol or emoji on the avatar colour at 20 %.
class MessageAvatar : public QWidget
{
    Q_OBJECT
public:
    explicit MessageAvatar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(32, 32);
    }
    void setLead(const ItemLead &lead)
    {
        m_lead = lead;
        update();
    }

protected:
    // The circle is filled at 20 % of the tint. A symbol is painted in the full tint inside a
    // centred 14 px square. An emoji is drawn at 16 px in the window text colour, and any other
    // kind leaves just the circle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor base = resolvedColor(m_lead.tint, *this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(base, 0.2));
        painter.drawEllipse(QRectF(rect()));
        if (m_lead.kind == ItemLead::Kind::symbol) {
            SymbolCatalog::paint(painter, QRectF(9, 9, 14, 14), m_lead.text, base);
        } else if (m_lead.kind == ItemLead::Kind::emoji) {
            painter.setFont(pixelFont(16, QFont::Normal));
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(m_lead.text));
        }
    }

private:
    ItemLead m_lead;
};

} // namespace

// m_column has no parent until setCard adds it to m_row. The trailing setCard({}) builds the first
// arrangement because the row is still empty. m_leading expands from 40 px so it pushes a sent
// bubble to the trailing edge.
MessageCardItemView::MessageCardItemView(ItemViewServices services, QWidget *parent)
    : CardItemView(parent)
    , m_services(services)
    , m_row(new QHBoxLayout(this))
    , m_column(new QVBoxLayout)
    , m_leading(new QWidget(this))
    , m_avatar(new MessageAvatar(this))
    , m_title(new WrappingLabel(12, QFont::DemiBold, this))
    , m_bubble(new MessageBubble(services, this))
    , m_subtitle(new WrappingLabel(10, QFont::Medium, this))
{
    m_row->setContentsMargins(12, 6, 12, 6);
    m_row->setSpacing(10);
    m_column->setSpacing(4);
    m_leading->setMinimumWidth(40);
    m_leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setLabelTone(m_title, systemColor(SystemColor::primary));
    setLabelTone(m_subtitle, systemColor(SystemColor::tertiary));
    m_column->addWidget(m_title);
    m_column->addWidget(m_bubble);
    m_column->addWidget(m_subtitle);
    setCard({});
}

void MessageCardItemView::setCard(const CardData &card)
{
    m_card = card;
    const bool wasSent = m_model.isSent;
    // The row is empty only before the first setCard. After that it is rebuilt only when the side
    // flips.
    const bool first = m_row->count() == 0;
    m_model = messageModel(card);
    if (first || wasSent != m_model.isSent) {
        // The row's order follows the side: [space] column [avatar] when sent,
        // [avatar] column [stretch] when received.
        while (QLayoutItem *item = m_row->takeAt(0)) {
            // The column goes back in below; the rest are the row's own wrappers and spacer.
            if (item->layout() != m_column)
                delete item;
        }
        const Qt::Alignment side = m_model.isSent ? Qt::AlignRight : Qt::AlignLeft;
        for (QWidget *w : { static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_bubble),
                            static_cast<QWidget *>(m_subtitle) })
            m_column->setAlignment(w, side);
        static_cast<QLabel *>(m_title)->setAlignment(side | Qt::AlignTop);
        static_cast<QLabel *>(m_subtitle)->setAlignment(side | Qt::AlignTop);
        if (m_model.isSent) {
            m_row->addWidget(m_leading, 1);
            m_row->addLayout(m_column, 0);
            m_row->addWidget(m_avatar, 0, Qt::AlignTop);
        } else {
            m_row->addWidget(m_avatar, 0, Qt::AlignTop);
            m_row->addLayout(m_column, 0);
            m_row->addStretch(1);
        }
        // A received row never contains m_leading, but it stays a child widget, so it is hidden
        // rather than left showing outside the layout.
        m_leading->setVisible(m_model.isSent);
    }
    // A hidden avatar takes no space in the row.
    m_avatar->setVisible(m_model.avatar.kind != ItemLead::Kind::none);
    static_cast<MessageAvatar *>(m_avatar)->setLead(m_model.avatar);
    m_title->setVisible(!m_model.title.empty());
    m_title->setText(QString::fromStdString(m_model.title));
    // The subtitle shows whenever it is present, even if empty; the title shows only when
    // non-empty.
    m_subtitle->setVisible(m_model.subtitle.has_value());
    m_subtitle->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
    // The bubble gets the model last. Its setModel compares image sources against the model it
    // held before.
    m_bubble->setModel(m_model);
}

void MessageCardItemView::open()
{
    // Only the first parsed link is opened, and nothing happens without an opener.
    if (m_services.opener && !m_model.links.empty())
        m_services.opener->open(m_model.links.front());
}

} // namespace quillpane

#include "MessageCardItemView.moc"
