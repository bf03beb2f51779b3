/*
 * Shows a code item in three parts. At the top is a header with a language badge, a line count
 * and, when the clipboard and scheduler services are both given, a copy button. Below it is either
 * a "No code" placeholder or a scrolled box of numbered lines, then an optional caption. codeModel
 * derives the texts and flags from the card. setCard splits the source into lines and hands them
 * to CodeCanvas, which paints a line-number gutter and only the rows inside the repaint area. The
 * box's height is fixed from the canvas's size hint and capped at 200.
 */
#include "ui/items/CodeCardItemView.h"

#include "model/CodeData.h"
#include "model/Text.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/items/RoundedBox.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/ThinScrollBar.h"
#include "ui/widgets/WrappingLabel.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

constexpr const char *kCodeSymbol = "chevron.left.forwardslash.chevron.right";
constexpr int kMaxBoxHeight = 200;

// A shared default CodeData is returned when the card's value is not code, so codeOf can always
// return a reference.
const CodeData &emptyCode()
{
    static const CodeData code;
    return code;
}

const CodeData &codeOf(const CardData &card)
{
    const auto *code = card.value.getIf<CardValueType::code>();
    return code ? *code : emptyCode();
}

RoundedBoxLook boxLook()
{
    return { .radius = 8,
             .fillTone = systemColor(SystemColor::textBackground),
             .fillOpacity = 0.5,
             .borderTone = systemColor(SystemColor::primary),
             .borderOpacity = 0.08 };
}

// The box around the scrolled code: the rounded fill under it, the border over it.
class CodeBox : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The box is painted onto the viewport in the scroll area's own paint event. The viewport
        // and the canvas do not fill their backgrounds, so the box shows behind the code.
        QPainter painter(viewport());
        RoundedBox::paint(painter, QRectF(viewport()->rect()), boxLook(), *this);
    }
};

CapsuleLook languageLook()
{
    CapsuleLook look;
    look.monospaced = true;
    return look;
}

} // namespace

CodeModel codeModel(const CardData &card)
{
    CodeModel model;
    const CodeData &code = codeOf(card);
    // The tint is the icon colour when it parses, otherwise the card colour when that parses,
    // otherwise the system orange.
    const auto tint = colorFromString(card.iconColor)
                          .value_or(colorFromString(card.color).value_or(systemColor(SystemColor::orange)));
    model.lead = itemLead(card, tint, kCodeSymbol);
    model.title = card.title;
    model.language = code.language;
    // The count is at least 1, so an empty source still reads "1 line"; three lines give "3
    // lines".
    model.lineCount = std::max<std::size_t>(1, text::splitLines(code.source).size());
    model.lineCountText = std::to_string(model.lineCount) + (model.lineCount == 1 ? " line" : " lines");
    // hasSource, not lineCount, chooses between the placeholder and the box, because lineCount is
    // never 0.
    model.hasSource = !code.source.empty();
    model.subtitle = card.subtitle;
    return model;
}

// --- CodeCanvas

CodeCanvas::CodeCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFont(fixedPitchFont(11, QFont::Normal));
}

void CodeCanvas::setLines(std::vector<std::string_view> lines)
{
    m_lines = std::move(lines);
    const QFontMetrics metrics(font());
    // The gutter fits the widest line number, which is the last line's, with 4 pixels before it
    // and 8 after; for 120 lines it is 4 + the advance of "120" + 8.
    m_gutter = 4 + metrics.horizontalAdvance(QString::number(m_lines.size())) + 8;
    // The font is fixed-pitch: the longest line in characters is the widest. Measuring every
    // line would cost a layout per line on each update.
    std::size_t longest = 0;
    for (std::string_view line : m_lines) {
        std::size_t units = 0;
        // Counting only the bytes that are not UTF-8 continuation bytes (10xxxxxx) counts code
        // points, so a multi-byte character counts once.
        for (unsigned char c : line)
            units += (c & 0xC0) != 0x80 ? 1 : 0;
        longest = std::max(longest, units);
    }
    // The content width is the gutter, a 1-pixel rule, 8 pixels of padding, the longest line in
    // advances of 'M', and 8 more. The character count is capped at 2^20 so the int product stays
    // bounded.
    m_contentWidth = m_gutter + 1 + 8 +
        int(std::min<std::size_t>(longest, 1 << 20)) * metrics.horizontalAdvance(QLatin1Char('M')) + 8;
    // The canvas never shrinks below its current width. Its height is every row plus the padding
    // above and below.
    resize(std::max(m_contentWidth, width()), int(m_lines.size()) * kRowHeight + 2 * kVerticalPadding);
    updateGeometry();
    update();
}

QSize CodeCanvas::sizeHint() const
{
    return { m_contentWidth, int(m_lines.size()) * kRowHeight + 2 * kVerticalPadding };
}

void CodeCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    painter.fillRect(QRect(0, area.top(), m_gutter, area.height()),
                     withAlpha(primary, 0.02 / primary.alphaF()));
    painter.fillRect(QRect(m_gutter, area.top(), 1, area.height()),
                     withAlpha(primary, 0.10 / primary.alphaF()));

    // Only the rows that meet the area are laid out and drawn.
    const long first = std::max(0L, long(area.top() - kVerticalPadding) / kRowHeight);
    const long last = std::min(long(m_lines.size()) - 1, long(area.bottom() - kVerticalPadding) / kRowHeight);
    const QColor tertiary = resolvedColor(systemColor(SystemColor::tertiary), *this);
    // m_painted ends up as the number of rows drawn in the latest paint.
    m_painted = 0;
    for (long row = first; row <= last; ++row) {
        const int top = kVerticalPadding + int(row) * kRowHeight;
        painter.setPen(tertiary);
        painter.drawText(QRect(4, top, m_gutter - 12, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(row + 1));
        const std::string_view line = m_lines[std::size_t(row)];
        painter.setPen(primary);
        // The text rectangle runs a full widget width past the gutter, so long lines extend to the
        // right and are reached by scrolling sideways.
        painter.drawText(QRect(m_gutter + 1 + 8, top, width(), kRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromUtf8(line.data(), qsizetype(line.size())));
        ++m_painted;
    }
}

// --- CodeCardItemView

CodeCardItemView::CodeCardItemView(ItemViewServices services, QWidget *parent)
    : CardItemView(parent)
    , m_services(services)
    , m_header(new ItemHeaderRow(this))
    , m_language(new CapsuleBadge(languageLook()))
    , m_lineCount(new QLabel)
    , m_placeholder(new ItemEmptyState(EmptyStateLook { .symbol = kCodeSymbol,
                                                        .symbolPixels = 20,
                                                        .fillTone = systemColor(SystemColor::textBackground),
                                                        .fillOpacity = 0.5,
                                                        .verticalPadding = 24 },
                                       "No code", this))
    , m_box(new CodeBox(this))
    , m_canvas(new CodeCanvas)
    , m_caption(new WrappingLabel(11, QFont::Medium, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    m_lineCount->setTextFormat(Qt::PlainText);
    m_lineCount->setFont(pixelFont(10, QFont::Medium));
    setLabelTone(m_lineCount, systemColor(SystemColor::tertiary));
    m_header->addTrailing(m_language);
    m_header->addTrailing(m_lineCount);
    // The copy button is made only when both services are present. setCard, copy and showsCopied
    // check m_copyButton before using it.
    if (services.clipboard && services.scheduler) {
        m_copyButton =
            new CopyButton(CopyButton::Style::codeHeader, *services.clipboard, *services.scheduler);
        m_header->addTrailing(m_copyButton);
    }
    column->addWidget(m_header);
    column->addWidget(m_placeholder);

    m_box->setFrameShape(QFrame::NoFrame);
    // As tall as its rows (at most 200): a taller tile never stretches it.
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_box->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical, m_box));
    m_box->setHorizontalScrollBar(new ThinScrollBar(Qt::Horizontal, m_box));
    m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_box->setCornerWidget(new QWidget); // clear where the two bars meet
    m_box->setWidget(m_canvas);
    // With widgetResizable off, the canvas keeps the size setLines gives it, so the box scrolls
    // rather than squeezing the lines.
    m_box->setWidgetResizable(false);
    m_box->viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    column->addWidget(m_box);

    setLabelTone(m_caption, systemColor(SystemColor::secondary));
    column->addWidget(m_caption);

    // Showing an empty card at once sets the placeholder, the line count and the hidden parts
    // before any data arrives.
    setCard({});
}

void CodeCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = codeModel(card);
    m_header->setLead(m_model.lead);
    m_header->setTitle(m_model.title);
    m_language->setVisible(m_model.language.has_value());
    m_language->setText(m_model.language.value_or(std::string()));
    m_lineCount->setText(QString::fromStdString(m_model.lineCountText));
    if (m_copyButton) {
        m_copyButton->setVisible(m_model.hasSource);
        // The button gets the full source even while it is hidden.
        m_copyButton->setValue(codeOf(m_card).source);
    }

    m_placeholder->setVisible(!m_model.hasSource);
    m_box->setVisible(m_model.hasSource);
    // The string views point into the source held in m_card, which was assigned at the top of this
    // method. They stay valid until the next setCard replaces m_card and then hands the canvas new
    // lines.
    m_canvas->setLines(m_model.hasSource ? text::splitLines(codeOf(m_card).source)
                                         : std::vector<std::string_view> {});
    // As tall as the rows (and a horizontal bar when one shows), at most 200.
    const int rows = m_canvas->sizeHint().height();
    m_box->setFixedHeight(std::min(
        kMaxBoxHeight,
        rows + (m_canvas->sizeHint().width() > m_box->viewport()->width() ? ThinScrollBar::kThickness : 0)));

    m_caption->setVisible(m_model.subtitle.has_value());
    m_caption->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
}

void CodeCardItemView::copy()
{
    // Copying goes through the button's own click, so its confirmation shows. There is nothing to
    // do without a button or without source.
    if (m_copyButton && m_model.hasSource)
        m_copyButton->click();
}

bool CodeCardItemView::showsCopied() const
{
    // This is false when no copy button was made.
    return m_copyButton && m_copyButton->isShowingCopied();
}

} // namespace quillpane

#include "CodeCardItemView.moc"
