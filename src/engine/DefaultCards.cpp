/*
 * Supplies the cards a new installation starts with: two script cards, whose scripts are copied
 * from the Qt resources into a folder, and six HTTP sample cards built from a base address.
 * install and defaultScriptCards both call writeScript and then bothScriptCards. install also
 * keeps a user-defaults flag so its cards are handed out only once, while the scripts are
 * rewritten on every call.
 */
#include "engine/DefaultCards.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>

#ifndef QUILLPANE_SAMPLES_BASE_URL
// With no address given at build time the base is empty, so sampleCards makes no cards.
#define QUILLPANE_SAMPLES_BASE_URL ""
#endif

namespace quillpane {

QString DefaultCards::defaultScriptsFolder()
{
    const QString support = AppPaths::applicationSupport();
    if (support.isEmpty())
        return {};
    return QDir(support).filePath(QStringLiteral("scripts"));
}

std::string DefaultCards::samplesBaseURL()
{
    return QUILLPANE_SAMPLES_BASE_URL;
}

QByteArray DefaultCards::scriptText(const char *fileName)
{
    QFile file(QStringLiteral(":/quillpane/scripts/") + QString::fromUtf8(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool DefaultCards::writeScript(const QString &folder, const char *fileName)
{
    QDir().mkpath(folder);
    const QByteArray text = scriptText(fileName);
    // An empty text (unknown name or unreadable resource) counts as failure before anything is
    // written, so an existing script is left as it was.
    if (text.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QString::fromUtf8(fileName));
    if (!AtomicFile::write(path, text))
        return false;
    // Mode 0755: the card runs the file, so it needs the execute bits; a failed permission change
    // makes the whole call report false.
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
}

CardConfig DefaultCards::scriptCard(const std::string &name, const std::string &scriptPath, double interval)
{
    CardConfig card;
    card.id = Uuid::random();
    card.name = name;
    card.url.clear();
    card.refreshInterval = 60;
    card.source = CardSource::pull(PullMode::script);
    card.authType = AuthType::none;
    card.defaultMenuBar = false;
    card.scriptPath = scriptPath;
    card.scriptRefreshInterval = interval;
    card.cloudSyncEnabled = true;
    return card;
}

std::vector<CardConfig> DefaultCards::sampleCards(const std::string &baseURL)
{
    struct Sample
    {
        const char *name;
        std::int64_t columns;
    };
    static constexpr Sample samples[] = {
        { "DevOps", 2 },       { "SaaS Metrics", 3 }, { "E-commerce", 1 },
        { "Social Media", 1 }, { "Smart Home", 3 },   { "AI Agent", 2 },
    };
    std::string base = baseURL;
    // Trailing slashes are stripped: a base "x//" becomes "x", and the first card then fetches
    // "x/1.json".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::vector<CardConfig> cards;
    // Without an address the samples could only fail ("Invalid URL format"): none are made.
    if (base.empty())
        return cards;
    int number = 1;
    for (const Sample &sample : samples) {
        CardConfig card;
        card.id = Uuid::random();
        card.name = sample.name;
        card.url = base + "/" + std::to_string(number) + ".json";
        card.refreshInterval = 60;
        card.source = CardSource::pull(PullMode::http);
        card.authType = AuthType::none;
        card.jsonPathColumns = sample.columns;
        card.cloudSyncEnabled = true;
        cards.push_back(std::move(card));
        ++number;
    }
    return cards;
}

namespace {

std::vector<CardConfig> bothScriptCards(const QString &folder)
{
    return { DefaultCards::scriptCard("Disk", QDir(folder).filePath(DefaultCards::kDiskScript).toStdString(), 60),
             DefaultCards::scriptCard("System", QDir(folder).filePath(DefaultCards::kCpuScript).toStdString(), 30) };
}

} // namespace

std::vector<CardConfig> DefaultCards::install(UserDefaults &defaults, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // Both results are ignored: the scripts are refreshed on every start, and a failed write does
    // not hold back the first-time cards.
    writeScript(folder, kDiskScript);
    writeScript(folder, kCpuScript);
    if (defaults.boolValue(kInstalledKey))
        return {};
    // The flag is set before the cards are returned, so a second call in the same defaults domain
    // gives none even if the caller never keeps the first pair.
    defaults.setBool(kInstalledKey, true);
    return bothScriptCards(folder);
}

std::vector<CardConfig> DefaultCards::defaultScriptCards(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // Unlike install, a failed write gives no cards, so a card is not re-added without its script;
    // the installed flag is neither read nor set.
    if (!writeScript(folder, kDiskScript) || !writeScript(folder, kCpuScript))
        return {};
    return bothScriptCards(folder);
}

} // namespace quillpane
