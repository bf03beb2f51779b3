// Every symbol the program names itself (in its sources and in the sample cards it offers) is
// one the catalog draws: a name it does not know draws nothing, an empty square in its place.
// The names are read from the tree, so a new one is checked as soon as it is written: every
// dotted name, and one-word names where they are handed to a symbol widget or member (a one-word
// name in a table of other texts is left to that table's own test).

#include "ui/style/SymbolCatalog.h"

#include "support/Artefacts.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>

namespace quillpane {
namespace {

QString treeRoot()
{
    return QStringLiteral(QUILLPANE_TEST_DATA "/../..");
}

// Where a name sits in the sources: the first text of a widget or call that takes a symbol, a
// symbol or icon member given a text, and an item's "icon" in JSON (as it stands in a file or
// escaped in a C++ text).
const QRegularExpression &symbolPlaces()
{
    static const QRegularExpression places(
        QStringLiteral(R"re(\b(?:SymbolView|PlainSymbolButton|InfoRow|GradientIconTile|CopyableURLRow|PushEndpointRow|)re"
                       R"re(AboutLinkRow|setSymbol|SymbolCatalog::image)\s*\(\s*"([^"\\]*)")re"
                       R"re(|\b(?:symbol|icon|\w+Symbol|\w+Icon)\s*(?:=|\{)\s*"([^"\\]*)")re"
                       R"re(|\\?"icon\\?"\s*:\s*\\?"([^"\\]*))re"));
    return places;
}

// A text in the catalog's dotted form ("chart.bar.fill") anywhere is taken for a symbol name,
// unless it is one of the other dotted texts the program has: file names, reverse domain
// names and the variables and examples below.
const QRegularExpression kDotted(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re"));
const QRegularExpression kNotASymbol(
    QStringLiteral(R"re(\.(?:json|jsonl|py|sh|txt|sock|desktop|svg|png|com|org)$|^(?:com|org|group)\.)re"));
const std::set<std::string> kOtherDottedTexts {
    "card.id", "card.name", "item.id", "item.title", "item.value", // action variables
    "value.lat", // a path in a comment's example
    "disk.usage", // a plug-in's name in an example
};

std::map<std::string, std::set<std::string>> namedSymbols()
{
    std::map<std::string, std::set<std::string>> found; // name -> files naming it
    const auto scan = [&](const QString &folder, const QStringList &patterns) {
        QDirIterator files(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            const QString where = QDir(treeRoot()).relativeFilePath(path);
            for (auto match = symbolPlaces().globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                for (int group = 1; group <= 3; ++group)
                    if (!m.captured(group).isEmpty())
                        found[m.captured(group).toStdString()].insert(where.toStdString());
            }
            for (auto match = kDotted.globalMatch(text); match.hasNext();) {
                const QString name = match.next().captured(1);
                if (!kNotASymbol.match(name).hasMatch() && !kOtherDottedTexts.contains(name.toStdString()))
                    found[name.toStdString()].insert(where.toStdString());
            }
        }
    };
    scan(treeRoot() + "/src", { "*.cpp", "*.h" });
    scan(treeRoot() + "/share/samples", { "*.json" });
    return found;
}

TEST(ProgramSymbolsTest, EverySymbolTheProgramNamesIsDrawn)
{
    const auto found = namedSymbols();
    // The scan reaches the places it should: names that once drew nothing among them.
    for (const char *known : { "server.rack", "icloud", "icloud.and.arrow.up", "play.circle.fill", "info.circle" })
        EXPECT_TRUE(found.contains(known)) << known;
    for (const auto &[name, files] : found) {
        std::string where;
        for (const std::string &file : files)
            where += " " + file;
        EXPECT_TRUE(SymbolCatalog::contains(name)) << "\"" << name << "\" named in" << where;
    }

    // The names drawn for the places that drew nothing, side by side for the eye.
    const char *added[] = { "server.rack", "icloud", "icloud.and.arrow.up", "play.circle.fill", "bell.badge.fill" };
    QImage strip(48 * int(std::size(added)), 48, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < std::size(added); ++i)
        EXPECT_TRUE(SymbolCatalog::paint(painter, QRectF(48.0 * double(i) + 8, 8, 32, 32), added[i], Qt::black));
    painter.end();
    strip.save(test::artefact("program-symbols-added.png"));
}

} // namespace
} // namespace quillpane
