#pragma once

// A QR code item: an optional header with the symbol or emoji and the title, the code of the
// item's text (its UTF-8 bytes, error correction M) drawn with hard module edges on white in a
// 120 by 120 square, or a placeholder ("No data", or an error for a text no code can hold), and
// below it the subtitle or the text itself.
// What shows is worked out by qrCodeModel; the code image is made once per text.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemHeaderRow.h"

#include <QImage>

#include <optional>
#include <string>

class QLabel;

namespace quillpane {

class ItemEmptyState;

struct QRCodeModel
{
    ItemLead lead;
    std::string title;
    std::string content;
    // The line under the code: the subtitle when present (even empty), else the content cut
    // at 40 characters with "...", else none.
    std::optional<std::string> bottomLine;
    bool bottomIsSubtitle = false;
    // What the placeholder says when there is no code: "No data", or that the content is more
    // than the largest code holds.
    std::string placeholderText = "No data";
    bool operator==(const QRCodeModel &) const = default;
};

QRCodeModel qrCodeModel(const CardData &card);

// The code of `content`'s UTF-8 bytes at level M, 10 pixels a module inside a white quiet zone
// of 4 modules; a null image for the empty text and for a text too long for any code.
QImage qrCodeImage(const std::string &content);

// The code scaled into its square without smoothing, on white, with rounded corners.
class QRCodeSquare : public QWidget
{
    Q_OBJECT
public:
    explicit QRCodeSquare(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

class QRCodeCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit QRCodeCardItemView(QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const QRCodeModel &model() const { return m_model; }

    ItemHeaderRow *header() const { return m_header; }
    QRCodeSquare *code() const { return m_code; }
    ItemEmptyState *placeholder() const { return m_placeholder; }
    QLabel *bottomLabel() const { return m_bottom; }

private:
    QRCodeModel m_model;
    std::optional<std::string> m_codeContent; // the text the shown code is made of
    ItemHeaderRow *m_header;
    QRCodeSquare *m_code;
    ItemEmptyState *m_placeholder;
    QLabel *m_bottom;
};

} // namespace quillpane
