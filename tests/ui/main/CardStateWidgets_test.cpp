/*
 * Builds the real state widgets from the models tested in CardStateViews and checks what ends up
 * on screen. Every label must use plain text, so markup inside an error message shows literally.
 * The badge must be painted in its tint, and a fresh model hides the badge and banner. A long
 * error message is cut at two lines, and the repair button grows under the pointer and reports its
 * card id when clicked. Grabs are saved as artefacts for inspection.
 */
#include "ui/main/CardStateWidgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <functional>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::hasPixelNear;
using quillpane::test::waitUntil;
using namespace std::chrono;

namespace {

} // namespace

// Messages carry HTML tags to prove they are shown as literal text rather than rendered.
TEST(CardStateWidgets, CardTextsStayPlainAndTheBadgeIsPaintedInItsTint)
{
    QWidget host;
    host.resize(360, 400);
    auto *column = new QVBoxLayout(&host);
    CardState stale;
    stale.isStale = true;
    stale.currentError = CardState::CurrentError { "<b>server</b> said no", CardErrorType::serverError };
    auto *badge = new StaleDataBadge;
    badge->setModel(staleBadge(stale));
    auto *banner = new StaleDataBanner;
    banner->setModel(staleBanner(stale));
    auto *error = new ErrorCardView("<i>offline</i>", CardErrorType::offline);
    auto *awaiting = new AwaitingPushView;
    auto *indicator = new StaleDataIndicator;
    CardState push = stale;
    push.config.source = CardSource::push("feed");
    // 30 hours old, which the indicator shows as "Last updated 1d ago".
    push.lastSuccessfulUpdate = system_clock::now() - hours(30);
    indicator->setModel(staleIndicator(push, system_clock::now()));
    // An empty id and a callback that does nothing are enough for a banner that is only drawn
    // here.
    auto *repair = new FileAccessRepairBanner(Uuid {}, [](const Uuid &) {});
    for (QWidget *w : std::initializer_list<QWidget *> { badge, banner, error, awaiting, indicator, repair })
        column->addWidget(w);
    host.show();
    QCoreApplication::processEvents();

    for (QLabel *label : host.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(banner->messageLabel()->text(), "<b>server</b> said no");
    EXPECT_TRUE(banner->messageLabel()->wordWrap());
    EXPECT_EQ(error->messageLabel()->text(), "<i>offline</i>");
    EXPECT_TRUE(error->footnoteLabel()->isVisible());
    EXPECT_EQ(error->footnoteLabel()->text(), "Will retry when online");
    EXPECT_FALSE(awaiting->footnoteLabel()->isVisible());
    EXPECT_EQ(awaiting->titleLabel()->text(), "Waiting for data");
    EXPECT_EQ(indicator->textLabel()->text(), "Last updated 1d ago");
    EXPECT_EQ(badge->toolTip(), "Showing cached data - Server error");

    const QImage badgeImage = badge->grab().toImage();
    // Looks in the grabbed badge for a pixel near the yellow tint that a server error maps to.
    EXPECT_TRUE(hasPixelNear(badgeImage, stateTintColor(StateTint::yellow, *badge)));
    EXPECT_TRUE(host.grab().save(artefact("card_state_views.png")));

    // A fresh state hides the badge and the banner in place.
    badge->setModel(staleBadge(CardState {}));
    banner->setModel(staleBanner(CardState {}));
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(banner->isVisible());
}

TEST(CardStateWidgets, ErrorMessageIsCutAfterTwoLines)
{
    // The 2000 'w' characters have no break point. The label's height must stay within two line
    // spacings of its font.
    ErrorCardView view(std::string(2000, 'w') + " end", CardErrorType::timeout);
    view.resize(300, 200);
    view.show();
    QCoreApplication::processEvents();
    const int line = QFontMetrics(view.messageLabel()->font()).lineSpacing();
    EXPECT_LE(view.messageLabel()->height(), 2 * line);
}

TEST(CardStateWidgets, RepairButtonAsksForTheCardAndGrowsUnderThePointer)
{
    const Uuid id = Uuid::random();
    std::vector<Uuid> asked;
    FileAccessRepairBanner banner(id, [&](const Uuid &card) { asked.push_back(card); });
    banner.resize(360, 60);
    banner.show();
    QCoreApplication::processEvents();
    RepairButton *button = banner.repairButton();
    EXPECT_EQ(button->text(), "Repair");

    // Sends a synthetic enter event, so no real pointer is needed. The scale then changes over
    // time, so waitUntil polls until it reaches 1.05, and after leave until it returns to 1.0.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isHovering());
    EXPECT_TRUE(waitUntil([&] { return std::abs(button->scale() - 1.05) < 1e-9; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isHovering());
    EXPECT_TRUE(waitUntil([&] { return std::abs(button->scale() - 1.0) < 1e-9; }));

    const QPointF centre = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // A press and release at the centre must call the callback exactly once, with the id the
    // banner was built with.
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], id);
    EXPECT_TRUE(banner.grab().save(artefact("file_access_repair_banner.png")));
}
