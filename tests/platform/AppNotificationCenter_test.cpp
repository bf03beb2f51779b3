/*
 * Checks the in-process notification center: an observer is tied to a QObject and gets the
 * user-info map synchronously, only for the name it observes, and posts after that object is
 * destroyed reach no one. It also pins the notification name strings and the dated export file
 * name.
 */
#include "platform/AppNotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quillpane;

TEST(AppNotificationCenter, DeliversByNameInsideThePostWhileTheObserverLives)
{
    AppNotificationCenter center;
    std::vector<QVariantMap> seen;
    auto view = std::make_unique<QObject>();
    center.observe(openCardFromNotification, view.get(),
                   [&](const QVariantMap &info) { seen.push_back(info); });

    center.post(refreshAllNotification);
    EXPECT_TRUE(seen.empty());
    center.post(openCardFromNotification, { { userInfoKey::cardId, QStringLiteral("c1") } });
    ASSERT_EQ(seen.size(), 1u); // synchronous: already seen when post returns
    EXPECT_EQ(seen[0].value(userInfoKey::cardId).toString(), "c1");

    view.reset(); // the view that observed is gone: the post is lost
    center.post(openCardFromNotification, { { userInfoKey::cardId, QStringLiteral("c2") } });
    EXPECT_EQ(seen.size(), 1u);
}

TEST(AppNotificationCenter, NamesAndExportFileName)
{
    EXPECT_STREQ(undoDeleteNotification, "undoDeleteNotification");
    EXPECT_STREQ(savePanelResultNotification, "savePanelResultNotification");
    // Month and day are zero-padded.
    EXPECT_EQ(cardExportFileName(QDate(2024, 3, 7)), "Quillpane-Cards-2024-03-07.json");
}
