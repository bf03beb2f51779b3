/*
 * Builds the settings window: a centred row of seven tab buttons along the top and, under it, one
 * page made on demand by the selected tab's maker. Selecting a new tab updates every button's
 * selected flag and drops the old page. A visible window makes the new page at once, a hidden one
 * in showEvent. Both a real change of tab and each show asked for by the program call the settings
 * manager's session check. The About notification switches the window to the About tab.
 */
#include "ui/settings/SettingsView.h"

#include "engine/SettingsManager.h"
#include "platform/AppNotificationCenter.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace quillpane {

const std::array<SettingsTabInfo, 7> &settingsTabs()
{
    // The double braces are needed: the outer pair belongs to std::array and the inner pair
    // initializes the built-in array inside it.
    static const std::array<SettingsTabInfo, 7> tabs { {
        { SettingsTab::general, "General", "gearshape", SystemColor::gray },
        { SettingsTab::account, "Account", "person.crop.circle", SystemColor::blue },
        { SettingsTab::cards, "Cards", "rectangle.on.rectangle", SystemColor::purple },
        { SettingsTab::aiAgents, "AI Agents", "sparkles", SystemColor::indigo },
        { SettingsTab::cli, "CLI", "terminal", SystemColor::green },
        { SettingsTab::help, "Help", "questionmark.circle", SystemColor::yellow },
        { SettingsTab::about, "About", "info.circle", SystemColor::teal },
    } };
    return tabs;
}

SettingsTabButton::SettingsTabButton(const SettingsTabInfo &info, QWidget *parent)
    : QAbstractButton(parent)
    , m_info(info)
{
    setText(QString::fromLatin1(info.title));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void SettingsTabButton::setSelected(bool selected)
{
    // Setting the same state again skips the repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize SettingsTabButton::sizeHint() const
{
    const QFontMetrics metrics(scaledFont(11, QFont::DemiBold, font()));
    // Wide enough for the 44-point tile or the title, whichever is wider, plus 10 points on each
    // side: a 30-point title gives 64. The height is the tile, a 6-point gap, one text line, and 8
    // points above and below.
    const int width = std::max(kTile, metrics.horizontalAdvance(text())) + 20;
    return { width, kTile + 6 + metrics.height() + 16 };
}

void SettingsTabButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    // The flag changes first; the base class still gets the event.
    QAbstractButton::enterEvent(event);
}

void SettingsTabButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    if (showsHoverHighlight()) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(back, withAlpha(primary, 0.04));
    }
    // Centred horizontally, 8 points down, which uses the top half of the 16 points of padding in
    // sizeHint.
    const QRectF tile((width() - kTile) / 2.0, 8, kTile, kTile);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    // A selected tab fills its tile with its accent, fading to 80% opacity; an unselected one gets
    // a faint wash of the primary colour.
    if (m_selected) {
        const QColor accent = resolvedColor(systemColor(m_info.accent), *this);
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, withAlpha(accent, 0.8));
    } else {
        gradient.setColorAt(0, withAlpha(primary, 0.08));
        gradient.setColorAt(1, withAlpha(primary, 0.05));
    }
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    painter.fillPath(tilePath, gradient);
    // A 20 by 20 symbol centred on the tile, white on the accent when selected and secondary
    // otherwise.
    const QRectF symbolRect(tile.center() - QPointF(10, 10), QSizeF(20, 20));
    SymbolCatalog::paint(painter, symbolRect, m_info.symbol, m_selected ? QColor(Qt::white) : secondary);
    painter.setFont(scaledFont(11, m_selected ? QFont::DemiBold : QFont::Medium, font()));
    painter.setPen(m_selected ? primary : secondary);
    // The title starts 6 points below the tile and takes the rest of the height.
    painter.drawText(QRectF(0, tile.bottom() + 6, width(), height() - tile.bottom() - 6), Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

SettingsView::SettingsView(SettingsManager &settings, AppNotificationCenter &notifications, Pages pages,
                           QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
    , m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("settings-window"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("settings-tab-bar"));
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(20, 12, 20, 13); // the last point is the line along the bottom
    row->setSpacing(8);
    row->addStretch();
    for (const SettingsTabInfo &info : settingsTabs()) {
        auto *button = new SettingsTabButton(info, m_bar);
        // m_selected starts at general, so only the General button begins selected.
        button->setSelected(info.tab == m_selected);
        // Each lambda captures its own tab by value, so a click selects that button's tab and no
        // other.
        connect(button, &QAbstractButton::clicked, this, [this, tab = info.tab] { selectTab(tab); });
        row->addWidget(button);
        // One button per tab, kept for tabButton and for selectTab's update of every button.
        m_buttons[info.tab] = button;
    }
    row->addStretch();
    layout->addWidget(m_bar);

    // Posting the About notification brings up the About tab whatever was showing; selectTab
    // ignores it when About is already selected.
    notifications.observe(QString::fromLatin1(openSettingsAboutNotification), this,
                          [this](const QVariantMap &) { selectTab(SettingsTab::about); });
}

SettingsTabButton *SettingsView::tabButton(SettingsTab tab) const
{
    const auto found = m_buttons.find(tab);
    // A tab with no button gives null.
    return found == m_buttons.end() ? nullptr : found->second;
}

void SettingsView::setPages(Pages pages)
{
    m_pages = std::move(pages);
    rebuildPage();
}

void SettingsView::selectTab(SettingsTab tab)
{
    // Returning early keeps the current page, and what the user typed on it, as it is.
    if (tab == m_selected)
        return;
    m_selected = tab;
    for (auto &[each, button] : m_buttons)
        button->setSelected(each == tab);
    rebuildPage();
    // Runs on each real change of tab, after the new page exists if the window is visible.
    m_settings.checkSessionValidity();
}

void SettingsView::rebuildPage()
{
    // Deleted now, not later: the old page's connections to the managers end before the new
    // page is made.
    delete m_page;
    m_page = nullptr;
    if (isVisible())
        makePage(); // else at the next show
}

void SettingsView::makePage()
{
    const auto found = m_pages.find(m_selected);
    // A missing entry, an empty maker and a maker that returns null all end with the empty page
    // below.
    QWidget *page = found != m_pages.end() && found->second ? found->second() : nullptr;
    if (!page)
        page = new QWidget;
    // Parenting the page to the view ties its life to the window, and it is what rebuildPage
    // deletes.
    page->setParent(this);
    page->setObjectName(QStringLiteral("settings-page"));
    // Stretch 1 lets the page fill everything below the bar, which keeps its natural height.
    static_cast<QVBoxLayout *>(layout())->addWidget(page, 1);
    page->show();
    m_page = page;
}

void SettingsView::showEvent(QShowEvent *event)
{
    // A page dropped while the window was hidden is made here, before the base class shows the
    // children.
    if (!m_page)
        makePage();
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimised, so they
    // leave the window where it was and skip the session check.
    if (event->spontaneous())
        return;
    // Centred on the screen it opens on, at every opening.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // frameGeometry includes the window frame, so the whole window, not only its content, is
        // centred.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_settings.checkSessionValidity();
}

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = resolvedColor(systemColor(SystemColor::windowBackground), *this);
    painter.fillRect(rect(), background);
    const QRect bar = m_bar->geometry();
    // A 1-point line along the bar's bottom row, in the primary colour at 10% opacity; it falls in
    // the 13-point bottom margin that the constructor reserves.
    painter.fillRect(QRect(bar.left(), bar.bottom(), bar.width(), 1),
                     withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.1));
}

} // namespace quillpane
