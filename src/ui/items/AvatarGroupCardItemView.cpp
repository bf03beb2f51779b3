/*
 * Shows a group of users as avatar discs. avatarGroupModel turns the card's value into a model of
 * shown avatars, a hidden count and sizes; AvatarStackView lays that model out either as an
 * overlapping row or, with names, as a grid, paints it, loads pictures through the image loader
 * while a spinner turns, and grows the hovered disc with an animation. AvatarGroupCardItemView
 * puts a header with an online-count badge above the stack and passes each new card's model down
 * to it.
 */
#include "ui/items/AvatarGroupCardItemView.h"

#include "model/AvatarGroupData.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/ImageLoader.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/ParsedURL.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/DisplayText.h"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

// Each disc starts 70 % of a diameter after the one before; for a 36 px disc the step is 25.2 px.
constexpr double kOverlap = 0.3; // of the diameter, over the left neighbour
// The hovered disc's target scale; marginFor leaves room for it.
constexpr double kHoverScale = 1.1;
// Gap between grid cells, across and down, when names are shown.
constexpr int kGridSpacing = 12;

// Eight colours for users without their own; avatarPaletteIndex picks one from the name.
const SystemColor kPalette[] = { SystemColor::blue,   SystemColor::purple, SystemColor::pink,
                                 SystemColor::orange, SystemColor::teal,   SystemColor::indigo,
                                 SystemColor::mint,   SystemColor::cyan };

// Maps a presence to a colour name through colorFromString; offline keeps "gray", and a name that
// does not parse falls back to the system gray.
AdaptiveColor presenceColor(UserPresence presence)
{
    const char *name = "gray";
    switch (presence) {
    case UserPresence::active:
        name = "green";
        break;
    case UserPresence::away:
        name = "yellow";
        break;
    case UserPresence::busy:
        name = "red";
        break;
    case UserPresence::offline:
        break;
    }
    return colorFromString(std::string(name)).value_or(systemColor(SystemColor::gray));
}

// Builds one avatar's model. Its picture is kept only when parsedURL accepts the address; its
// colour is the user's own when it parses (blue otherwise), else the palette colour for the name.
// The tooltip is the name, then " (role)" when set, then " - " and the status's raw value when
// set.
AvatarModel avatarModel(const AvatarUser &user, bool showPresence)
{
    AvatarModel model;
    model.name = user.name;
    if (user.avatar && parsedURL(*user.avatar))
        model.picture = *user.avatar;
    model.initials = user.displayInitials();
    model.color = user.color ? colorFromString(user.color).value_or(systemColor(SystemColor::blue))
                             : systemColor(kPalette[avatarPaletteIndex(user.name)]);
    // Without a status no dot is drawn even when presence is shown.
    if (showPresence && user.status)
        model.presence = presenceColor(*user.status);
    model.tooltip = user.name;
    if (user.role)
        model.tooltip += " (" + *user.role + ")";
    if (user.status)
        model.tooltip += " - " + std::string(rawValue(*user.status));
    // Up to the first space; a name without one is kept whole, since find gives npos and substr
    // then takes everything ("First Last" gives "First").
    model.firstName = user.name.substr(0, user.name.find(' '));
    model.role = user.role;
    return model;
}

// Room around a disc for its hover growth and the presence dot's offset.
double marginFor(int diameter)
{
    // Example: a 36 px disc grows by 3.6 px, 1.8 px a side, rounded up to 2, plus 2 for the dot,
    // giving 4; a 44 px disc gives 3 + 2 = 5.
    return std::ceil(diameter * (kHoverScale - 1) / 2) + 2;
}

} // namespace

AvatarSizes avatarSizes(const std::optional<std::string> &size)
{
    // Any other value, absent included, gives the middle set.
    if (size == "small")
        return { 28, 10, 8 };
    if (size == "large")
        return { 44, 16, 14 };
    return { 36, 12, 10 };
}

int avatarPaletteIndex(const std::string &name)
{
    // Hashes the name's bytes (xor, then multiply, wrapping in 64 bits), so a name always gets the
    // same colour; an empty name gets the index of the starting value alone.
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    // The remainder by the palette's size keeps the index in 0..7.
    return int(hash % std::size(kPalette));
}

// Example: eight users with maxDisplay 5 give five shown and hidden 3; maxDisplay 10 shows all
// eight and hidden is max(0, 8 - 10) = 0. The online count covers every user, hidden ones
// included.
AvatarGroupModel avatarGroupModel(const CardData &card)
{
    AvatarGroupModel model;
    model.title = card.title;
    const auto *data = card.value.getIf<CardValueType::avatarGroup>();
    // A card holding another kind of value is shown as an empty group.
    const AvatarGroupData group = data ? *data : AvatarGroupData {};
    // A negative limit shows no avatar, like 0.
    const long long limit = std::max<long long>(0, group.maxDisplay.value_or(5));
    const long long count = static_cast<long long>(group.users.size());
    // Presence defaults to shown and names to hidden when the data leaves them out.
    const bool showPresence = group.showPresence.value_or(true);
    for (long long i = 0; i < std::min(limit, count); ++i)
        model.shown.push_back(avatarModel(group.users[std::size_t(i)], showPresence));
    model.hidden = std::max(0LL, count - limit);
    const auto online = std::count_if(group.users.begin(), group.users.end(),
                                      [](const AvatarUser &u) { return u.status == UserPresence::active; });
    model.onlineText = std::to_string(online) + " online";
    model.showNames = group.showNames.value_or(false);
    model.sizes = avatarSizes(group.size);
    return model;
}

// --- AvatarStackView

AvatarStackView::AvatarStackView(ItemViewServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_spinner(new QVariantAnimation(this))
{
    // Mouse tracking sends move events without a button held, which hover needs.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the layout ask heightForWidth, since a grid's height depends on how
    // many columns fit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(1000);
    // One turn a second, forever, until loadPictures' callback stops it; each value lands in
    // m_spin and repaints.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spin = value.toDouble();
        update();
    });
}

void AvatarStackView::setModel(const AvatarGroupModel &model)
{
    // An equal model keeps hover, scales and running animations as they are.
    if (model == m_model)
        return;
    // Only a change in avatar count, sizes, name mode or the bubble's presence can change the size
    // the widget asks for.
    const bool resized = model.shown.size() != m_model.shown.size() || model.sizes != m_model.sizes ||
        model.showNames != m_model.showNames || (model.hidden > 0) != (m_model.hidden > 0);
    m_model = model;
    // A new model starts every disc at its resting scale and drops all hover animations;
    // deleteLater lets an animation still delivering a value finish first.
    m_scales.assign(m_model.shown.size(), 1.0);
    for (auto &[index, spring] : m_springs)
        spring->deleteLater();
    m_springs.clear();
    m_hovered.reset();
    loadPictures();
    if (resized)
        updateGeometry();
    update();
}

// Asks once for each picture not yet loaded and keeps the spinner turning while any request is
// outstanding.
void AvatarStackView::loadPictures()
{
    bool loading = false;
    for (const AvatarModel &avatar : m_model.shown) {
        // Nothing to load without an address or an image loader, or when the picture is already at
        // hand.
        if (!avatar.picture || !m_services.images || m_pictures.count(*avatar.picture))
            continue;
        // Already asked and not yet answered: still counts as loading, but is not asked again.
        if (m_asked[*avatar.picture]) {
            loading = true;
            continue;
        }
        m_asked[*avatar.picture] = true;
        loading = true;
        // Three times the disc, so a picture that is not square still fills it when cropped.
        const int side = int(std::ceil(m_model.sizes.avatar * devicePixelRatioF() * 3));
        const std::string address = *avatar.picture;
        m_services.images->load(QString::fromStdString(address), QSize(side, side), this,
                                [this, address](const ImageLoader::Result &result) {
                                    // A failed load stores nothing; its address stays marked as
                                    // asked, so it is not requested again and the disc keeps its
                                    // initials.
                                    if (result.ok)
                                        m_pictures[address] = result.image;
                                    // Looks for another asked, unanswered picture; the one just
                                    // answered is left out. When none remains, the spinner stops.
                                    bool pending = false;
                                    for (const AvatarModel &a : m_model.shown)
                                        pending |= a.picture && !m_pictures.count(*a.picture) &&
                                            m_asked[*a.picture] && *a.picture != address;
                                    if (!pending)
                                        m_spinner->stop();
                                    update();
                                });
    }
    // Starts the spinner only if it is not already running, so a second call does not restart its
    // angle.
    if (loading && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
}

// True only when the index is in range and its picture has loaded.
bool AvatarStackView::showsPicture(std::size_t index) const
{
    return index < m_model.shown.size() && m_model.shown[index].picture &&
        m_pictures.count(*m_model.shown[index].picture);
}

// Top and bottom margins, the disc, 6 px, a name line, 2 px and a role line; paintEvent places the
// lines by the same sums.
int AvatarStackView::rowCellHeight() const
{
    const int d = m_model.sizes.avatar;
    const QFontMetrics name(pixelFont(m_model.sizes.font - 1, QFont::Medium));
    const QFontMetrics role(pixelFont(m_model.sizes.font - 3, QFont::Medium));
    return int(2 * marginFor(d)) + d + 6 + name.height() + 2 + role.height();
}

// Computes every disc, cell and bubble rectangle for a given width; all geometry, painting and hit
// tests come from here.
AvatarStackView::Layout AvatarStackView::layoutFor(int width) const
{
    Layout layout;
    const int d = m_model.sizes.avatar;
    const double m = marginFor(d);
    const std::size_t count = m_model.shown.size();
    const bool bubble = m_model.hidden > 0;
    if (!m_model.showNames) {
        // Row mode ignores the width: with d 36 and margin 4, discs start at x 4, 29.2, 54.4, a
        // bubble after three at 79.6, and the height is 44.
        const double step = d * (1 - kOverlap);
        for (std::size_t i = 0; i < count; ++i)
            layout.avatars.emplace_back(m + i * step, m, d, d);
        if (bubble)
            layout.bubble = QRectF(m + count * step, m, d, d);
        // Nothing to show gives height 0.
        layout.height = (count || bubble) ? int(d + 2 * m) : 0;
        return layout;
    }
    // The bubble takes the cell after the last avatar.
    const std::size_t cells = count + (bubble ? 1 : 0);
    const int minimum = d + 20;
    // Example: width 240 and d 36 give a minimum of 56, so (240 + 12) / (56 + 12) = 3 columns,
    // each max(56, (240 - 24) / 3) = 72 wide; at least one column even when the width is too
    // small.
    const int columns = std::max(1, (width + kGridSpacing) / (minimum + kGridSpacing));
    const double cellWidth =
        std::max<double>(minimum, (width - (columns - 1) * kGridSpacing) / double(columns));
    const int cellHeight = rowCellHeight();
    for (std::size_t i = 0; i < cells; ++i) {
        const int row = int(i) / columns;
        const int column = int(i) % columns;
        const QRectF cell(column * (cellWidth + kGridSpacing), row * (cellHeight + kGridSpacing), cellWidth,
                          cellHeight);
        // The disc is centred across its cell and sits one margin below its top.
        const QRectF disc(cell.center().x() - d / 2.0, cell.top() + m, d, d);
        if (i < count) {
            layout.avatars.push_back(disc);
            layout.cells.push_back(cell);
        } else {
            layout.bubble = disc;
        }
    }
    // Rows are rounded up: seven cells in three columns make three rows.
    const int rows = int((cells + columns - 1) / columns);
    layout.height = rows ? rows * cellHeight + (rows - 1) * kGridSpacing : 0;
    return layout;
}

std::vector<QRectF> AvatarStackView::avatarRects() const
{
    return layoutFor(width()).avatars;
}

std::optional<QRectF> AvatarStackView::bubbleRect() const
{
    return layoutFor(width()).bubble;
}

double AvatarStackView::scaleOf(std::size_t index) const
{
    return index < m_scales.size() ? m_scales[index] : 1.0;
}

int AvatarStackView::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

QSize AvatarStackView::sizeHint() const
{
    // Before the widget has a width, sizes are taken for 240 px.
    const Layout layout = layoutFor(width() > 0 ? width() : 240);
    double right = 0;
    for (const QRectF &r : layout.avatars)
        right = std::max(right, r.right());
    if (layout.bubble)
        right = std::max(right, layout.bubble->right());
    // The widest disc's right edge plus one margin, so a hovered last disc is not clipped.
    return { int(right + marginFor(m_model.sizes.avatar)), layout.height };
}

QSize AvatarStackView::minimumSizeHint() const
{
    // Width 0 lets the widget shrink; only the height is kept.
    return { 0, layoutFor(width() > 0 ? width() : 240).height };
}

void AvatarStackView::paintAvatar(QPainter &painter, std::size_t index, const QRectF &disc) const
{
    const AvatarModel &avatar = m_model.shown[index];
    const QColor ring = resolvedColor(systemColor(SystemColor::controlBackground), *this);
    const double scale = scaleOf(index);
    // Scaling about the disc's centre grows it in place; save and restore keep the scale off the
    // next disc.
    painter.save();
    painter.translate(disc.center());
    painter.scale(scale, scale);
    painter.translate(-disc.center());

    // The disc's shadow: black at 10 %, 2 blurred, 1 down.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 14));
    painter.drawEllipse(disc.translated(0, 1).adjusted(-1, -1, 1, 1));
    painter.setBrush(QColor(0, 0, 0, 12));
    painter.drawEllipse(disc.translated(0, 1));

    QPainterPath circle;
    circle.addEllipse(disc);
    // A loaded picture fills the circle: scaled with KeepAspectRatioByExpanding so its shorter
    // side matches the disc, centred, and clipped to the circle.
    const auto picture = avatar.picture ? m_pictures.find(*avatar.picture) : m_pictures.end();
    if (picture != m_pictures.end()) {
        painter.save();
        painter.setClipPath(circle);
        const QImage &image = picture->second;
        const QSizeF filled = QSizeF(image.size()).scaled(disc.size(), Qt::KeepAspectRatioByExpanding);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(disc.center().x() - filled.width() / 2,
                                 disc.center().y() - filled.height() / 2, filled.width(), filled.height()),
                          image);
        painter.restore();
    } else {
        const QColor color = resolvedColor(avatar.color, *this);
        // No picture: a diagonal gradient from the colour to 70 % of its alpha, with white
        // initials.
        QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, withAlpha(color, 0.7));
        painter.setBrush(gradient);
        painter.drawEllipse(disc);
        painter.setPen(Qt::white);
        painter.setFont(pixelFont(m_model.sizes.font, QFont::DemiBold));
        painter.drawText(disc, Qt::AlignCenter, QString::fromStdString(avatar.initials));
        // The arc shows on any disc whose picture is not loaded while the spinner runs; a failed
        // picture's disc shows it too while another load is outstanding.
        if (avatar.picture && m_services.images && m_spinner->state() == QAbstractAnimation::Running) {
            // The picture is on its way: a small turning arc at half the disc.
            const double side = disc.width() / 2;
            const QRectF arc(disc.center().x() - side / 2, disc.center().y() - side / 2, side, side);
            painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            // Qt measures angles in sixteenths of a degree, counter-clockwise; a falling start
            // angle turns the 270° arc clockwise.
            painter.drawArc(arc, int(-m_spin * 16), 270 * 16);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    // The ring is inset by 1 so its 2 px stroke stays within the disc's edge.
    painter.drawEllipse(disc.adjusted(1, 1, -1, -1));

    if (avatar.presence) {
        const double dot = m_model.sizes.dot;
        // The dot reaches 2 px past the disc's bottom right, into the room marginFor leaves.
        const QRectF spot(disc.right() - dot + 2, disc.bottom() - dot + 2, dot, dot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolvedColor(*avatar.presence, *this));
        painter.drawEllipse(spot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 1.5));
        painter.drawEllipse(spot.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter.restore();
}

void AvatarStackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout layout = layoutFor(width());

    // The bubble lies under the last avatar, each avatar under the one before it.
    if (layout.bubble) {
        const QRectF &disc = *layout.bubble;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::gray), *this), 0.2));
        painter.drawEllipse(disc);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(resolvedColor(systemColor(SystemColor::controlBackground), *this), 2));
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
        painter.setPen(resolvedColor(systemColor(SystemColor::secondary), *this));
        painter.setFont(pixelFont(m_model.sizes.font, QFont::DemiBold));
        painter.drawText(disc, Qt::AlignCenter, QStringLiteral("+%1").arg(m_model.hidden));
    }
    // Back to front, so the first avatar is painted last and ends on top.
    for (std::size_t i = layout.avatars.size(); i-- > 0;)
        paintAvatar(painter, i, layout.avatars[i]);

    if (!m_model.showNames)
        return;
    const QFont nameFont = pixelFont(m_model.sizes.font - 1, QFont::Medium);
    const QFont roleFont = pixelFont(m_model.sizes.font - 3, QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics roleMetrics(roleFont);
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const QRectF &cell = layout.cells[i];
        const AvatarModel &avatar = m_model.shown[i];
        // The name starts where rowCellHeight places it: below the disc by one margin and 6 px.
        const double top = layout.avatars[i].bottom() + marginFor(m_model.sizes.avatar) + 6;
        const QRectF nameLine(cell.left(), top, cell.width(), nameMetrics.height());
        painter.setFont(nameFont);
        painter.setPen(resolvedColor(systemColor(SystemColor::primary), *this));
        // Names and roles are elided to the cell's width on a single line.
        painter.drawText(nameLine, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         nameMetrics.elidedText(QString::fromStdString(avatar.firstName), Qt::ElideRight,
                                                int(cell.width())));
        // Without a role the line stays, empty, so every cell is as tall.
        if (avatar.role) {
            const QRectF roleLine(cell.left(), nameLine.bottom() + 2, cell.width(), roleMetrics.height());
            painter.setFont(roleFont);
            painter.setPen(resolvedColor(systemColor(SystemColor::secondary), *this));
            painter.drawText(roleLine, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                             roleMetrics.elidedText(QString::fromStdString(*avatar.role), Qt::ElideRight,
                                                    int(cell.width())));
        }
    }
}

void AvatarStackView::mouseMoveEvent(QMouseEvent *event)
{
    // Hit tests use the unscaled discs, so a grown disc answers only within its resting circle.
    const std::vector<QRectF> discs = layoutFor(width()).avatars;
    std::optional<std::size_t> over;
    // The first avatar lies on top: it wins where discs overlap.
    for (std::size_t i = 0; i < discs.size() && !over; ++i) {
        const QPointF d = event->position() - discs[i].center();
        // A point counts as over a disc when its distance from the centre is at most the radius.
        if (std::hypot(d.x(), d.y()) <= discs[i].width() / 2)
            over = i;
    }
    setHovered(over);
    QWidget::mouseMoveEvent(event);
}

void AvatarStackView::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void AvatarStackView::setHovered(std::optional<std::size_t> index)
{
    if (index == m_hovered)
        return;
    // One animation per disc index, made on first use and kept until the model changes; each
    // starts from the disc's current scale, so leaving during the growth reverses smoothly.
    const auto spring = [this](std::size_t i, double target) {
        QVariantAnimation *&animation = m_springs[i];
        if (!animation) {
            animation = new QVariantAnimation(this);
            // A spring of 0.25 s response and 0.7 damping: a quick rise with a slight overshoot.
            animation->setDuration(250);
            QEasingCurve curve(QEasingCurve::OutBack);
            curve.setOvershoot(0.9);
            animation->setEasingCurve(curve);
            connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &value) {
                // The bounds check keeps a value from writing past the scales.
                if (i < m_scales.size())
                    m_scales[i] = value.toDouble();
                update();
            });
        }
        animation->stop();
        animation->setStartValue(scaleOf(i));
        animation->setEndValue(target);
        animation->start();
    };
    // The previous disc shrinks back to 1 while the new one grows to 1.1.
    if (m_hovered)
        spring(*m_hovered, 1.0);
    m_hovered = index;
    if (m_hovered)
        spring(*m_hovered, kHoverScale);
}

bool AvatarStackView::event(QEvent *event)
{
    // Picks the disc under the pointer in the same front-first order as hovering, so overlapping
    // discs give the top one's tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::vector<QRectF> discs = layoutFor(width()).avatars;
        for (std::size_t i = 0; i < discs.size(); ++i) {
            const QPointF d = QPointF(help->pos()) - discs[i].center();
            if (std::hypot(d.x(), d.y()) <= discs[i].width() / 2) {
                QToolTip::showText(help->globalPos(),
                                   DisplayText::toolTip(QString::fromStdString(m_model.shown[i].tooltip)),
                                   this);
                return true;
            }
        }
        // Outside every disc any open tooltip is hidden, and the event is marked ignored but
        // reported as handled.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// --- AvatarGroupCardItemView

AvatarGroupCardItemView::AvatarGroupCardItemView(ItemViewServices services, QWidget *parent)
    : CardItemView(parent)
    , m_header(new ItemHeaderRow(this))
    , m_online(new CapsuleBadge(CapsuleLook { .pixels = 10,
                                              .weight = QFont::Medium,
                                              .fillTone = systemColor(SystemColor::green),
                                              .fillOpacity = 0.1,
                                              .horizontalPadding = 8,
                                              .verticalPadding = 4,
                                              .dot = systemColor(SystemColor::green) }))
    , m_stack(new AvatarStackView(services, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);
    m_header->addTrailing(m_online);
    column->addWidget(m_header);
    column->addWidget(m_stack);
    // An empty card gives an empty model at once: the header is hidden and the badge reads "0
    // online".
    setCard({});
}

void AvatarGroupCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = avatarGroupModel(card);
    // The header row hides when the title is empty, leaving the badge hidden with it.
    m_header->setVisible(!m_model.title.empty());
    m_header->setTitle(m_model.title);
    m_online->setText(m_model.onlineText);
    // The stack itself skips the work when the model has not changed.
    m_stack->setModel(m_model);
}

} // namespace quillpane
