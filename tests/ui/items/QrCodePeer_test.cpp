// The QR code item read back by a real decoder: zbarimg from zbar-tools.

#include "ui/items/QRCodeCardItemView.h"

#include "support/Artefacts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// What zbarimg reads from the view drawn on a window of `background`.
QByteArray decoded(const std::string &content, const QColor &background, const QString &name)
{
    QWidget window;
    window.setPalette(QPalette(background.lightness() < 128 ? Qt::white : Qt::black, background));
    window.setAutoFillBackground(true);
    auto *view = new QRCodeCardItemView(&window);
    Json json = Json::parse(R"({"title":"Scan","type":"qrcode","icon":"qrcode"})");
    json["value"] = content;
    view->setCard(CardData::fromJson(json));
    window.resize(300, 220);
    view->resize(300, 220);
    window.show();
    QCoreApplication::processEvents();
    const QString file = test::artefact(name);
    EXPECT_TRUE(window.grab().save(file));

    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), { "--raw", "-q", "-Sbinary", file });
    EXPECT_TRUE(zbar.waitForFinished(20000));
    // Exit status 4 means no code was found: the output then stays empty.
    return zbar.readAllStandardOutput();
}

TEST(QrCodePeer, ZbarReadsBackTheExactBytesInLightAndDark)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbarimg (zbar-tools) is missing: tools/deps installs it";
    const std::pair<std::string, const char *> contents[] = {
        { "https://example.com/quillpane?card=42", "ascii" },
        { "Grüße aus Köln – 東京 🚀", "utf8" },
    };
    for (const auto &[content, label] : contents)
        for (const auto &[background, scheme] :
             { std::pair { QColor(Qt::white), "light" }, std::pair { QColor(30, 30, 30), "dark" } }) {
            const QByteArray read =
                decoded(content, background, QStringLiteral("qrcode_%1_%2.png").arg(label, scheme));
            EXPECT_EQ(read.toStdString(), content) << label << " " << scheme;
        }
}

} // namespace
} // namespace quillpane
