/*
 * Builds the welcome panel shown while there are no cards. From top to bottom it holds a large
 * symbol, a headline, the rows from emptyStateFeatureRows, a divider, and the Add Card and Load
 * Sample Cards buttons; a second divider and the phone app link follow only when phoneAppURL
 * yields an address. Two local widgets do the drawing: ChromeSymbol paints one catalog symbol
 * centred in a fixed frame, and FeatureRow pairs such a symbol with a caption whose colour it
 * resolves again on each palette change. Clicks reach callbacks stored on the view, and the Add
 * Card one is set later through setOnAddCard.
 */
#include "ui/main/EmptyStateView.h"

#include "ui/main/MainWindowChrome.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeButton.h"
#include "ui/widgets/ChromeDivider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// One symbol centred in a fixed frame.
class ChromeSymbol : public QWidget
{
    Q_OBJECT
public:
    // symbolPixels is the side of the square the symbol is drawn in, and frame is the widget's
    // whole size, so the gap between them becomes even margin.
    ChromeSymbol(std::string name, int symbolPixels, QSize frame, AdaptiveColor color, double opacity,
                 QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_symbolPixels(symbolPixels)
        , m_color(color)
        , m_opacity(opacity)
    {
        // A fixed size keeps layouts from stretching the frame, so the symbol keeps its place and
        // size.
        setFixedSize(frame);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const double side = m_symbolPixels;
        // The square is centred in the frame. For example, a 44 by 44 frame with a 40 pixel symbol
        // gives a square at (2, 2), 40 by 40; a feature row's 16 pixel wide frame with a 12 pixel
        // symbol puts it at x = 2.
        const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
        // The colour is resolved against this widget on every paint, then given m_opacity, so a
        // switch between the light and dark palettes shows on the next repaint.
        SymbolCatalog::paint(painter, square, m_name, withAlpha(resolvedColor(m_color, *this), m_opacity));
    }

private:
    std::string m_name;
    int m_symbolPixels;
    AdaptiveColor m_color;
    double m_opacity;
};

// Wraps child in a new box with the given margins; the layout reparents child into the box, and
// the box belongs to parent.
QWidget *padded(QWidget *child, QMargins margins, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return box;
}

// Icon and caption; the caption's secondary colour follows the window's light or dark palette.
class FeatureRow : public QWidget
{
    Q_OBJECT
public:
    FeatureRow(const EmptyStateFeatureRow &row, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The symbol's frame is as tall as one caption line, but never under 12 pixels so the 12
        // pixel symbol fits. Both are aligned to the top, so the icon lines up with the caption's
        // line.
        const QFontMetrics caption(pixelFont(10, QFont::Normal, font()));
        layout->addWidget(new ChromeSymbol(row.icon, 12, QSize(16, std::max(12, caption.height())),
                                           systemColor(SystemColor::blue), 0.8, this),
                          0, Qt::AlignTop);
        m_text = new QLabel(QString::fromStdString(row.text), this);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setFont(pixelFont(10, QFont::Normal, m_text->font()));
        layout->addWidget(m_text, 0, Qt::AlignTop);
        layout->addStretch();
        // Sets the first colour here; after that, changeEvent applies it again on each palette
        // change.
        applyColors();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyColors();
    }

private:
    void applyColors()
    {
        const QColor color = resolvedColor(systemColor(SystemColor::secondary), *this);
        // Returns early when the label already shows the resolved colour, so an unchanged palette
        // sets nothing.
        if (m_text->palette().color(QPalette::WindowText) == color)
            return;
        setLabelColor(m_text, color);
    }

    QLabel *m_text;
};

} // namespace

EmptyStateView::EmptyStateView(std::function<void()> loadSampleCards, UrlOpener *opener, QWidget *parent)
    : QWidget(parent)
    , m_onLoadSampleCards(std::move(loadSampleCards))
{
    setObjectName(QStringLiteral("emptyState"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    // Side margins only; the stretches added first and last split the spare height, which centres
    // the whole column vertically.
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(16);
    column->addStretch();

    column->addWidget(
        new ChromeSymbol("rectangle.grid.2x2", 40, QSize(44, 44), systemColor(SystemColor::blue), 0.8, this),
        0, Qt::AlignHCenter);

    auto *headline = new QLabel(QStringLiteral("Display any data, anywhere"), this);
    headline->setTextFormat(Qt::PlainText);
    headline->setFont(pixelFont(13, QFont::DemiBold, headline->font()));
    column->addWidget(headline, 0, Qt::AlignHCenter);

    auto *features = new QWidget(this);
    features->setObjectName(QStringLiteral("featureRows"));
    auto *featureColumn = new QVBoxLayout(features);
    featureColumn->setContentsMargins(0, 4, 0, 4);
    featureColumn->setSpacing(8);
    for (const EmptyStateFeatureRow &row : emptyStateFeatureRows())
        featureColumn->addWidget(new FeatureRow(row, features));
    // A fixed size keeps the rows' block only as wide as its widest row, so it centres as one
    // block while its rows stay left-aligned inside it.
    features->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(features, 0, Qt::AlignHCenter);

    column->addWidget(padded(new ChromeDivider(this), QMargins(8, 0, 8, 0), this));

    m_addCard =
        new ChromeButton(QStringLiteral("Add Card"), ChromeButton::prominentLook("plus.circle.fill"), this);
    m_addCard->setObjectName(QStringLiteral("addCardButton"));
    // The callback is read at click time, so one set through setOnAddCard after construction is
    // used; while it is empty a click does nothing.
    connect(m_addCard, &QAbstractButton::clicked, this, [this] {
        if (m_onAddCard)
            m_onAddCard();
    });
    column->addWidget(m_addCard, 0, Qt::AlignHCenter);

    ChromeButton::Look bordered;
    bordered.leadingSymbol = "sparkles";
    bordered.leadingSymbolSize = 13;
    bordered.padding = QMargins(10, 4, 10, 4);
    bordered.foreground = systemColor(SystemColor::secondary);
    bordered.fill = ChromeButton::Fill::rounded;
    bordered.fillColor = systemColor(SystemColor::gray);
    bordered.fillOpacity = 0.18;
    m_loadSamples = new ChromeButton(QStringLiteral("Load Sample Cards"), bordered, this);
    m_loadSamples->setObjectName(QStringLiteral("loadSampleCardsButton"));
    // An empty loadSampleCards function makes this button do nothing.
    connect(m_loadSamples, &QAbstractButton::clicked, this, [this] {
        if (m_onLoadSampleCards)
            m_onLoadSampleCards();
    });
    column->addWidget(m_loadSamples, 0, Qt::AlignHCenter);

    // Only a build that knows the phone app's store page offers the link.
    if (phoneAppURL()) {
        // This divider is added only with the link, so no divider is left hanging under the last
        // button.
        column->addWidget(padded(new ChromeDivider(this), QMargins(8, 0, 8, 0), this));

        ChromeButton::Look link;
        link.leadingSymbol = "iphone";
        link.leadingSymbolSize = 12;
        link.textPixelSize = 10;
        link.trailingSymbol = "arrow.up.right";
        link.trailingSymbolSize = 10;
        link.foreground = systemColor(SystemColor::secondary);
        link.handCursor = true;
        m_phoneLink = new ChromeButton(QStringLiteral("Also available on iPhone"), link, this);
        m_phoneLink->setObjectName(QStringLiteral("phoneAppLink"));
        // The lambda copies the opener pointer and looks up the address again on each click; a
        // null opener makes openIfPresent do nothing.
        connect(m_phoneLink, &QAbstractButton::clicked, this, [opener] { openIfPresent(opener, phoneAppURL()); });
        column->addWidget(m_phoneLink, 0, Qt::AlignHCenter);
    }

    column->addStretch();
}

} // namespace quillpane

#include "EmptyStateView.moc"
