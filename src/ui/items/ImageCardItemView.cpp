/*
 * Shows an image item and drives its loading. imageModel sorts the card's image value into a data
 * text, a URL or none, each with its own error text. setCard applies the titles and, when the
 * source changed, clears the picture and moves to loading or noImage. request asks the image
 * loader for a picture sized to the view's width and runs again on each resize; the loader's
 * answer then moves the phase to loaded or failed. setPhase keeps exactly one of the spinner box,
 * the "No image" state, the error box and the picture visible, and PictureView paints the decoded
 * image fitted to the width inside a rounded frame.
 */
#include "ui/items/ImageCardItemView.h"

#include "ui/items/ImageLoader.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/items/ParsedURL.h"
#include "ui/items/RoundedBox.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/WrappingLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quillpane {

namespace {

constexpr int kMaxHeight = 200;

EmptyStateLook noImageLook()
{
    EmptyStateLook look;
    look.symbol = "photo";
    look.symbolPixels = 24;
    look.spacing = 6;
    look.height = 100;
    return look;
}

RoundedBoxLook loadingLook()
{
    RoundedBoxLook look;
    look.fillOpacity = 0.05;
    return look;
}

EmptyStateLook errorLook()
{
    EmptyStateLook look;
    look.symbol = "exclamationmark.triangle";
    look.symbolPixels = 20;
    look.symbolWeight = QFont::Medium;
    look.symbolTone = systemColor(SystemColor::red);
    look.symbolOpacity = 0.7;
    look.textTone = systemColor(SystemColor::secondary);
    look.spacing = 6;
    look.fillTone = systemColor(SystemColor::red);
    look.fillOpacity = 0.08;
    look.height = 80;
    return look;
}

} // namespace

ImageModel imageModel(const CardData &card)
{
    ImageModel model;
    model.title = card.title;
    model.subtitle = card.subtitle;
    const auto *source = card.value.getIf<CardValueType::image>();
    model.source = source ? *source : std::string();
    // rfind at position 0 tests for a "data:" prefix. A source that is neither a data text nor a
    // parsable URL is cleared, so kind none always comes with an empty source.
    if (model.source.rfind("data:", 0) == 0) {
        model.kind = ImageModel::Source::data;
        model.failure = "Invalid base64 image";
    } else if (parsedURL(model.source)) {
        model.kind = ImageModel::Source::url;
        model.failure = "Failed to load image";
    } else {
        model.source.clear();
    }
    return model;
}

// --- PictureView

PictureView::PictureView(int radius, int maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_maxHeight(maxHeight)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    updateGeometry();
    update();
}

QRectF PictureView::pictureRect(int width) const
{
    if (m_image.isNull() || width <= 0)
        return {};
    // Fits the image into width by maxHeight. At width 300 and max 200, an 800 by 400 image
    // becomes 300 by 150 at x 0, and a 400 by 800 image becomes 100 by 200 centred at x 100.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(width, m_maxHeight), Qt::KeepAspectRatio);
    return { (width - fitted.width()) / 2, 0, fitted.width(), fitted.height() };
}

int PictureView::heightForWidth(int width) const
{
    // A null image or a non-positive width gives an empty rectangle and so height 0.
    return int(std::ceil(pictureRect(width).height()));
}

QSize PictureView::sizeHint() const
{
    // Before the first layout the width is 0, so the hint is computed at 300.
    const int width = this->width() > 0 ? this->width() : 300;
    return { width, heightForWidth(width) };
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rounding belongs to the full-width frame: a narrow picture keeps square corners.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(frame);
    painter.drawImage(pictureRect(width()), m_image);
}

// --- ImageCardItemView

ImageCardItemView::ImageCardItemView(ItemViewServices services, QWidget *parent)
    : CardItemView(parent)
    , m_services(services)
    , m_title(new WrappingLabel(13, QFont::DemiBold, this))
    , m_loading(new RoundedBox(loadingLook(), this))
    , m_noImage(new ItemEmptyState(noImageLook(), "No image", this))
    , m_error(new ItemEmptyState(errorLook(), {}, this))
    , m_picture(new PictureView(8, kMaxHeight, this))
    , m_subtitle(new WrappingLabel(11, QFont::Medium, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    setLabelTone(m_title, systemColor(SystemColor::primary));
    setLabelTone(m_subtitle, systemColor(SystemColor::secondary));
    m_loading->setFixedHeight(100);
    auto *spinner = new QVBoxLayout(m_loading);
    spinner->addWidget(new ActivityIndicator(26, m_loading), 0, Qt::AlignCenter);
    column->addWidget(m_title);
    column->addWidget(m_loading);
    column->addWidget(m_noImage);
    column->addWidget(m_error);
    column->addWidget(m_picture);
    column->addWidget(m_subtitle);
    // An empty card matches the model's empty source, so this only sets the noImage phase and its
    // visibilities.
    setCard({});
}

void ImageCardItemView::setCard(const CardData &card)
{
    m_card = card;
    const ImageModel model = imageModel(card);
    // Compared before m_model is replaced; the titles below update either way.
    const bool sameSource = model.source == m_model.source && model.kind == m_model.kind;
    m_model = model;
    m_title->setVisible(!m_model.title.empty());
    m_title->setText(QString::fromStdString(m_model.title));
    m_subtitle->setVisible(m_model.subtitle.has_value());
    m_subtitle->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
    m_error->setText(m_model.failure);
    // A failed phase also stays for the same source, and request refuses to run while failed, so
    // repeating a failing card does not load again.
    if (sameSource && m_phase != Phase::noImage)
        return; // the picture shown (or on its way) stays
    // Clearing the bound makes request ask afresh for the new source, whatever width was asked for
    // before.
    m_requested = QSize();
    m_picture->setImage({});
    // Without a loader or a source the view shows "No image" rather than a spinner that would
    // never end.
    if (m_model.kind == ImageModel::Source::none || !m_services.images) {
        setPhase(Phase::noImage);
        return;
    }
    setPhase(Phase::loading);
    request();
}

void ImageCardItemView::request()
{
    if (m_model.kind == ImageModel::Source::none || !m_services.images || m_phase == Phase::failed)
        return;
    // The 24 is the column's left and right margins of 12.
    const int width = contentsRect().width() - 24;
    if (width <= 0)
        return; // asked for once the view has its width
    // Decoded at the drawn size; widths are rounded up so a small resize asks for nothing new.
    const double ratio = devicePixelRatioF();
    // Example: a content width of 300 leaves 276; at ratio 2 that is 552, rounded up to 5 × 128 =
    // 640, and the height is 200 × 2 = 400. A resize to 310 still gives 640 and asks nothing; 350
    // gives 768 and asks again. Shrinking never asks.
    const QSize bound(int(std::ceil(width * ratio / 128.0)) * 128, int(std::ceil(kMaxHeight * ratio)));
    if (m_requested.isValid() && m_requested.width() >= bound.width())
        return;
    m_requested = bound;
    const std::string source = m_model.source;
    // Passing this as the context lets the loader drop the answer once the view is destroyed.
    m_services.images->load(QString::fromStdString(source), bound, this,
                            [this, source](const ImageLoader::Result &result) {
                                if (source != m_model.source)
                                    return; // an answer for a source shown before
                                if (!result.ok) {
                                    setPhase(Phase::failed);
                                    return;
                                }
                                m_picture->setImage(result.image);
                                setPhase(Phase::loaded);
                            });
}

void ImageCardItemView::setPhase(Phase phase)
{
    // Each flag compares against a different phase, so exactly one of the four widgets shows.
    m_phase = phase;
    m_loading->setVisible(phase == Phase::loading);
    m_noImage->setVisible(phase == Phase::noImage);
    m_error->setVisible(phase == Phase::failed);
    m_picture->setVisible(phase == Phase::loaded);
}

void ImageCardItemView::resizeEvent(QResizeEvent *event)
{
    CardItemView::resizeEvent(event);
    // Most resizes return early in request; this is what sends the first request once the view has
    // a width.
    request();
}

} // namespace quillpane
