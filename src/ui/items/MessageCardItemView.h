#pragma once

// A message item as a chat bubble: an optional title above it, the text (web links found,
// underlined and opened by a click) or a picture with an optional caption, an optional
// subtitle below, and an avatar beside it. "sent" puts the bubble on the trailing side in a
// solid colour with white text. What shows is worked out by messageModel; the bubble paints
// its text runs with QTextLayout formats, never as markup.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/ItemViewServices.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QHBoxLayout;
class QTextLayout;
class QVBoxLayout;

namespace quillpane {

class MessageBubble;

struct MessageModel
{
    // The text shown: the message's beginning when it is huge.
    QString text;
    bool isSent = false;
    AdaptiveColor textColor;
    AdaptiveColor bubbleBase;
    AdaptiveColor avatarBase;
    // The avatar's symbol or emoji; none without either.
    ItemLead avatar;
    std::string title;
    std::optional<std::string> subtitle;
    // Every match of the link pattern, as start and length in `text`; underlined.
    std::vector<std::pair<qsizetype, qsizetype>> linkRuns;
    // The matches that parse as URLs, in order: a click opens the first.
    std::vector<QUrl> links;
    std::optional<std::string> imageSource;
    bool imageOnly = false;
    bool operator==(const MessageModel &) const = default;
};

MessageModel messageModel(const CardData &card);

// The bubble: its text, or its picture (loading, loaded or failed) and caption.
class MessageBubble : public QWidget
{
    Q_OBJECT
public:
    enum class Picture { none, loading, loaded, failed };

    MessageBubble(ItemViewServices services, QWidget *parent = nullptr);
    void setModel(const MessageModel &model);
    Picture picture() const { return m_picture; }

    // Where the picture is drawn, when one is.
    QRectF pictureRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts
    {
        QRectF picture; // the image or the spinner's frame
        QRectF failure; // the text shown in the picture's place
        QRectF text; // the message text (or the caption)
        int height = 0;
    };
    Parts partsFor(int width) const;
    int naturalWidth() const;
    qreal layOutText(QTextLayout &layout, qreal width) const;
    void requestPicture();
    // Shows the spinner at the picture's place while it loads.
    void placeSpinner();

    ItemViewServices m_services;
    MessageModel m_model;
    Picture m_picture = Picture::none;
    QImage m_image;
    QSize m_requested;
    bool m_pressed = false;
    QWidget *m_spinner;
};

class MessageCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit MessageCardItemView(ItemViewServices services = {}, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const MessageModel &model() const { return m_model; }

    // A click on the bubble: the first link to the desktop.
    void open();

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    MessageBubble *bubble() const { return m_bubble; }
    QWidget *avatar() const { return m_avatar; }

private:
    ItemViewServices m_services;
    MessageModel m_model;
    QHBoxLayout *m_row;
    QVBoxLayout *m_column;
    QWidget *m_leading; // the 40-point space before a sent bubble
    QWidget *m_avatar;
    QLabel *m_title;
    MessageBubble *m_bubble;
    QLabel *m_subtitle;
};

} // namespace quillpane
