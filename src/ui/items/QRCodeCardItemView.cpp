/*
 * Builds what a QR code card shows and paints it. qrCodeModel works out the header lead, title,
 * content, the line under the code and the placeholder text from the card. qrCodeImage encodes the
 * content with libqrencode into a black-on-white image with a quiet zone, and QRCodeSquare scales
 * that image into a fixed rounded square. setCard ties these together: it re-encodes only when the
 * content differs from the last encoded text, then shows either the square or the placeholder.
 */
#include "ui/items/QRCodeCardItemView.h"

#include "model/Text.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelTone.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <qrencode.h>

#include <memory>

namespace quillpane {

namespace {

// Side of the square that shows the code, and of the placeholder that takes its place.
constexpr int kSide = 120;
// Pixels per module in the generated image; the square then scales the image to its own size.
constexpr int kModulePixels = 10;
constexpr int kQuietModules = 4;
// Past the capacity of the largest code at level M.
constexpr std::size_t kMaxBytes = 2331;
// Most characters of the content shown under the code before it is cut with an ellipsis.
constexpr std::size_t kShownCharacters = 40;

EmptyStateLook placeholderLook()
{
    EmptyStateLook look;
    look.symbol = "qrcode";
    look.symbolPixels = 24;
    look.textPixels = 10;
    look.spacing = 6;
    look.height = kSide;
    look.width = kSide;
    return look;
}

} // namespace

QRCodeModel qrCodeModel(const CardData &card)
{
    QRCodeModel model;
    // The tint is the card's icon colour, else its colour, else the primary system colour.
    const auto tint = colorFromString(card.iconColor)
                          .value_or(colorFromString(card.color).value_or(systemColor(SystemColor::primary)));
    model.lead = itemLead(card, tint);
    model.title = card.title;
    // Only a qrcode value gives content; any other value leaves the content empty, which leads to
    // the placeholder.
    if (const auto *content = card.value.getIf<CardValueType::qrcode>())
        model.content = *content;
    // A present subtitle takes the line even when it is empty, and setCard styles it as a
    // subtitle.
    if (card.subtitle) {
        model.bottomLine = card.subtitle;
        model.bottomIsSubtitle = true;
    } else if (!model.content.empty()) {
        // Characters are counted in the beginning only: no 40 characters take this many bytes
        // save in a contrived text, and a long one would cost a pass over all of it.
        const std::string_view head = std::string_view(model.content).substr(0, kShownCharacters * 64);
        // The whole content shows only when the head is all of it and it has at most 40 graphemes;
        // otherwise the first 40 graphemes plus "..." show.
        model.bottomLine = head.size() == model.content.size() && text::graphemeCount(head) <= kShownCharacters
            ? model.content
            : text::graphemePrefix(head, kShownCharacters) + "...";
    }
    // qrCodeImage refuses the same sizes, so for such content the placeholder shows with this
    // text.
    if (model.content.size() > kMaxBytes)
        model.placeholderText = "Too long for a QR code";
    return model;
}

QImage qrCodeImage(const std::string &content)
{
    // Empty or over-long content gives a null image without calling the encoder.
    if (content.empty() || content.size() > kMaxBytes)
        return {};
    // The QRcode is owned with QRcode_free as its deleter, so every return after this frees it.
    const std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(content.size()), reinterpret_cast<const unsigned char *>(content.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // A null code means the encoding failed; the caller gets a null image and shows the
    // placeholder.
    if (!code)
        return {};
    // The side in modules is the code plus 4 on each side. For example, a 21-module code gives 29
    // modules, which is 290 pixels.
    const int modules = code->width + 2 * kQuietModules;
    QImage image(modules * kModulePixels, modules * kModulePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // In libqrencode's data, the lowest bit of each byte marks a dark module.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + kQuietModules) * kModulePixels, (y + kQuietModules) * kModulePixels,
                                 kModulePixels, kModulePixels, Qt::black);
    return image;
}

// --- QRCodeSquare

QRCodeSquare::QRCodeSquare(QWidget *parent)
    : QWidget(parent)
{
    // The size is fixed, so the stretches on either side of it in the layout row centre it.
    setFixedSize(kSide, kSide);
}

void QRCodeSquare::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void QRCodeSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(frame, Qt::white);
    painter.setClipPath(frame);
    // Nearest neighbour: the modules keep hard edges at any scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Fits the image into the widget at its aspect ratio and centres it, so a square code fills
    // the square.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    painter.drawImage(
        QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_image);
}

// --- QRCodeCardItemView

QRCodeCardItemView::QRCodeCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_header(new ItemHeaderRow(this))
    , m_code(new QRCodeSquare(this))
    , m_placeholder(new ItemEmptyState(placeholderLook(), "No data", this))
    , m_bottom(new ElidedLabel(this))
{
    // The header first, then a row that centres the code or the placeholder between stretches,
    // then the bottom line.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    column->addWidget(m_header);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_code);
    row->addWidget(m_placeholder);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(m_bottom);
    // m_codeContent starts unset, so this first call always encodes; the empty content then gives
    // a null image and the placeholder.
    setCard({});
}

void QRCodeCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = qrCodeModel(card);
    m_header->setVisible(!m_model.title.empty());
    m_header->setLead(m_model.lead);
    m_header->setTitle(m_model.title);
    // The code is made again only for another text.
    if (m_codeContent != m_model.content) {
        // A null result for empty or over-long content is kept like any other, so the same text is
        // not encoded again.
        m_code->setImage(qrCodeImage(m_model.content));
        m_codeContent = m_model.content;
    }
    // Visibility follows the image, so a failed encode also shows the placeholder.
    m_code->setVisible(!m_code->image().isNull());
    m_placeholder->setVisible(m_code->image().isNull());
    m_placeholder->setText(m_model.placeholderText);

    m_bottom->setVisible(m_model.bottomLine.has_value());
    m_bottom->setText(QString::fromStdString(m_model.bottomLine.value_or(std::string())));
    // A subtitle takes the proportional font in the secondary tone; the content itself takes a
    // fixed-pitch font in the tertiary tone.
    if (m_model.bottomIsSubtitle) {
        m_bottom->setFont(pixelFont(11, QFont::Medium));
        setLabelTone(m_bottom, systemColor(SystemColor::secondary));
    } else {
        m_bottom->setFont(fixedPitchFont(10, QFont::Medium));
        setLabelTone(m_bottom, systemColor(SystemColor::tertiary));
    }
}

} // namespace quillpane
