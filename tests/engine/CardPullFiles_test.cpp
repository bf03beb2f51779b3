/*
 * Tests reauthorizing file access for a file card on PullEngineFixture. The fake file picker
 * records each panel it shows and returns its preset answer. An empty answer acts as a cancel.
 */
#include "PullEngineFixture.h"

#include "sources/FileBookmark.h"

#include <QDir>

#include <fstream>

namespace quillpane {
namespace {

class CardPullFilesTest : public PullEngineFixture
{
protected:
    // Builds a fresh manager before each test.
    void SetUp() override { makeManager(); }

    // Creates a file with that name in the fixture's home directory, writes "text" into it and
    // returns its full path.
    std::string writeFile(const std::string &name)
    {
        const std::string path = QDir(home.path()).filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << "text";
        return path;
    }
};

// The user picks the file again: the card keeps its stored path and gets the new file's
// bookmark; a cancel, or a card that is not a file card, changes nothing.
TEST_F(CardPullFilesTest, ReauthorizingStoresTheNewBookmarkOfTheChosenFile)
{
    const std::string first = writeFile("first.txt");
    const std::string second = writeFile("second.txt");
    CardConfig card = httpCard("Notes");
    card.source = CardSource::pull(PullMode::file);
    card.fileWatchPath = first;
    card.fileWatchBookmarkData = FileBookmark::create(first);
    manager->addCard(card);
    const CardConfig http = httpCard("Feed");
    manager->addCard(http);
    // Resolves the card's stored bookmark to the path it points to.
    const auto bookmarkPath = [&] {
        return FileBookmark::resolve(*manager->config(card.id)->fileWatchBookmarkData).path;
    };

    testing::internal::CaptureStdout();
    filePicker.answer = second;
    manager->reauthorizeFileAccess(card.id);
    EXPECT_EQ(bookmarkPath(), second);
    EXPECT_EQ(manager->config(card.id)->fileWatchPath, first);
    ASSERT_EQ(filePicker.shown.size(), 1u);
    // The panel opens on the name of the card's stored file.
    EXPECT_EQ(filePicker.shown[0].fileName, "first.txt");

    // With no answer the picker acts as cancelled, and the bookmark stays on the second file.
    filePicker.answer.reset();
    manager->reauthorizeFileAccess(card.id);
    EXPECT_EQ(bookmarkPath(), second);

    manager->reauthorizeFileAccess(http.id);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(filePicker.shown.size(), 2u) << "no panel for a card that is not a file card";
    EXPECT_EQ(*manager->config(http.id), http);
    EXPECT_NE(log.find("CardManager: reauthorizeFileAccess - card not found or not a file watch card"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace quillpane
