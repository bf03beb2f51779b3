#pragma once

// An image item: an optional title, the picture, an optional subtitle. The picture comes from
// a URL or a "data:" text through the image loader; while it loads a placeholder with a
// spinner shows, a missing source shows "No image", and a failure shows an error box with its
// message. What shows is worked out by imageModel and the loader's answer.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemViewServices.h"

#include <QImage>

#include <optional>
#include <string>

class QLabel;

namespace quillpane {

class ItemEmptyState;
class RoundedBox;

struct ImageModel
{
    enum class Source { none, data, url };

    std::string title;
    std::optional<std::string> subtitle;
    Source kind = Source::none;
    std::string source;
    // What the error box says when the source fails.
    std::string failure;
    bool operator==(const ImageModel &) const = default;
};

ImageModel imageModel(const CardData &card);

// A picture fitted to the width (at most 200 high) and centred, in a frame with rounded corners.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    // `radius` of the frame's corners; `maxHeight` of the frame.
    PictureView(int radius, int maxHeight, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // Where the picture is drawn at `width`.
    QRectF pictureRect(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    int m_radius;
    int m_maxHeight;
};

class ImageCardItemView : public CardItemView
{
    Q_OBJECT
public:
    enum class Phase { noImage, loading, loaded, failed };

    explicit ImageCardItemView(ItemViewServices services = {}, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const ImageModel &model() const { return m_model; }
    Phase phase() const { return m_phase; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *loadingPlaceholder() const { return m_loading; }
    ItemEmptyState *noImagePlaceholder() const { return m_noImage; }
    ItemEmptyState *errorBox() const { return m_error; }
    PictureView *picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void request();
    void setPhase(Phase phase);

    ItemViewServices m_services;
    ImageModel m_model;
    Phase m_phase = Phase::noImage;
    QSize m_requested; // the bound asked for the current source
    QLabel *m_title;
    QWidget *m_loading;
    ItemEmptyState *m_noImage;
    ItemEmptyState *m_error;
    PictureView *m_picture;
    QLabel *m_subtitle;
};

} // namespace quillpane
