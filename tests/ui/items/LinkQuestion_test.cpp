// The one question put before a link opens, and a list row that puts it.

#include "ui/items/ListCardItemView.h"
#include "ui/widgets/DialogConfirmer.h"
#include "ui/widgets/LinkQuestion.h"

#include "fakes/FakeUrlOpener.h"
#include "model/Json.h"
#include "support/Artefacts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

const QString kNotWeb = QStringLiteral("This is not a web address");

QAbstractButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// What the question says for each kind of address: a web address, and mail with a subject and a
// body alone, are offered to the browser as they are; anything else says it is not a web address
// and shows the whole address as it would be handed over.
TEST(LinkQuestion, OneQuestionAndOneWordingForEveryAddress)
{
    const struct
    {
        const char *url;
        bool web;
    } cases[] = {
        { "https://docs.example/a?b=c", true },
        { "mailto:ada@example.com?subject=Hi&body=Soon", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "vscode://file/etc/passwd", false },
        { "mailto:ada@example.com?bcc=eve@example.com", false },
        { "mailto:ada@example.com?subject=Hi%0D%0ABcc:eve@example.com", false },
        { "mailto:ada@example.com?attach=/etc/passwd", false },
    };
    for (const auto &c : cases) {
        const QUrl url(QString::fromLatin1(c.url), QUrl::StrictMode);
        const Confirmation question = linkQuestion(url);
        SCOPED_TRACE(c.url);
        const QString address = QString::fromLatin1(url.toEncoded());
        if (c.web) {
            EXPECT_EQ(question.title, "Open Link");
            EXPECT_EQ(question.message, address);
            EXPECT_EQ(question.acceptLabel, "Open in Browser");
            continue;
        }
        EXPECT_EQ(question.title, "Open Link?");
        EXPECT_TRUE(question.message.startsWith(kNotWeb)) << question.message.toStdString();
        EXPECT_TRUE(
            question.message.contains(QStringLiteral("\u201c") + url.scheme() + QStringLiteral(":\u201d")));
        EXPECT_TRUE(question.message.endsWith(address)) << question.message.toStdString();
        EXPECT_EQ(question.acceptLabel, "Open");
    }
}

// A list row asks the same question as every other caller: a row whose link is no web address
// says so before anything opens.
TEST(ListView, ARowWhoseLinkIsNoWebAddressSaysSo)
{
    FakeUrlOpener opener;
    DialogConfirmer confirmer;
    ItemViewServices services;
    services.opener = &opener;
    services.confirmer = &confirmer;
    QWidget window;
    window.resize(340, 400);
    auto *column = new QVBoxLayout(&window);
    auto *view = new ListCardItemView(services);
    column->addWidget(view);
    view->setCard(CardData::fromJson(Json::parse(R"json({"title":"Links","type":"list","value":[
        {"text":"Script","url":"javascript:alert(document.cookie)"},
        {"text":"File","url":"file:///home/me/.bashrc"},
        {"text":"Editor","url":"vscode://file/etc/passwd"},
        {"text":"Mail","url":"mailto:ada@example.com?subject=Hi&bcc=eve@example.com"},
        {"text":"Docs","url":"https://docs.example/a"}]})json")));
    window.show();

    const char *const addresses[] = { "javascript:alert(document.cookie)", "file:///home/me/.bashrc",
                                      "vscode://file/etc/passwd",
                                      "mailto:ada@example.com?subject=Hi&bcc=eve@example.com" };
    for (std::size_t row = 0; row < std::size(addresses); ++row) {
        SCOPED_TRACE(addresses[row]);
        view->tap(row);
        QMessageBox *box = confirmer.dialog();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "Open Link?");
        EXPECT_TRUE(box->informativeText().startsWith(kNotWeb)) << box->informativeText().toStdString();
        EXPECT_TRUE(box->informativeText().endsWith(QString::fromLatin1(addresses[row])))
            << box->informativeText().toStdString();
        EXPECT_FALSE(button(box, "Open in Browser"));
        if (row == 0) {
            EXPECT_TRUE(box->grab().save(test::artefact("list_row_link_question.png")));
        }
        QAbstractButton *choice = button(box, row == 1 ? "Open" : "Cancel");
        ASSERT_TRUE(choice);
        choice->click();
        EXPECT_FALSE(view->urlToOpen());
    }
    // Only the address the user accepted opened, and it was not asked about twice.
    EXPECT_EQ(opener.opened, std::vector<QUrl> { QUrl("file:///home/me/.bashrc") });

    view->tap(4);
    ASSERT_TRUE(confirmer.dialog());
    EXPECT_EQ(confirmer.dialog()->text(), "Open Link");
    EXPECT_EQ(confirmer.dialog()->informativeText(), "https://docs.example/a");
    ASSERT_TRUE(button(confirmer.dialog(), "Cancel"));
    button(confirmer.dialog(), "Cancel")->click();
}

} // namespace
} // namespace quillpane
