// CardManager: the card list in the user defaults, its secrets kept apart by the credentials.
#include "engine/CardManager.h"

#include "model/Clock.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace quillpane {

void CardManager::saveConfigs()
{
    // When the unreadable stored list could not be copied aside, nothing is written, so that list
    // is never replaced.
    if (!m_configsWritable)
        return;
    // The list is built in full before the single setValue, so every card must convert or none is
    // written.
    Json list = Json::array();
    try {
        for (const CardConfig &c : m_cardConfigs)
            list.push_back(m_credentials.storedForm(c));
    } catch (const std::exception &) {
        return; // nothing is written; the stored list keeps its content
    }
    m_services.defaults.setValue(kConfigsKey, list);
}

void CardManager::setAsideUnreadableConfigs(const Json &stored, const std::string &reason)
{
    QString dir = m_services.setAsideDir;
    if (dir.isEmpty())
        dir = AppPaths::configDir();
    // The stamp comes from the manager's clock, in UTC and to the second. When that name is taken,
    // the copy gets -2, -3 and so on until a free name turns up.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(m_services.clock.now().time_since_epoch()).count();
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString path = QDir(dir).filePath(QStringLiteral("cardConfigs.unreadable-%1.json").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("cardConfigs.unreadable-%1-%2.json").arg(stamp).arg(n));
    const std::string text = json::dump(stored);
    QString error;
    // If the copy succeeds, the list stays writable and the manager starts with no cards, so the
    // next save overwrites the unreadable list. If it fails, saving is turned off for this run.
    if (AppPaths::ensureDir(dir) && AtomicFile::write(path, QByteArray::fromStdString(text), &error)) {
        printLine("CardManager: The stored card list is unreadable (" + reason + "); copied to " +
                  path.toStdString() + ", starting with no cards");
        return;
    }
    m_configsWritable = false;
    printLine("CardManager: The stored card list is unreadable (" + reason + ") and could not be copied to " +
              path.toStdString() + " (" + error.toStdString() + "); card changes are not saved this run");
}

void CardManager::loadConfigs()
{
    const std::optional<Json> stored = m_services.defaults.value(kConfigsKey);
    // With nothing stored, the manager starts empty and schedules no startup task.
    if (!stored)
        return;
    std::vector<CardConfig> configs;
    try {
        // A value that is not an array is treated as an unreadable list and is set aside the same
        // way.
        if (!stored->is_array())
            json::fail({}, "expected an array of cards, found " + json::typeName(*stored));
        configs = CardConfig::listFromJson(*stored);
    } catch (const std::exception &e) {
        setAsideUnreadableConfigs(*stored, e.what());
        return;
    }

    Json rewritten;
    // The migrated form is written only when the list is writable; the configs still load either
    // way.
    const bool rewrite = m_credentials.migrateStoredSecrets(configs, *stored, rewritten);
    if (rewrite && m_configsWritable)
        m_services.defaults.setValue(kConfigsKey, rewritten);

    m_cardConfigs = configs;
    emit cardConfigsChanged();
    std::vector<CardState> states;
    states.reserve(configs.size());
    for (const CardConfig &c : configs) {
        states.push_back(initialState(c));
        stamp(states.back());
    }
    m_cardStates = std::move(states);
    emit cardStatesChanged();

    QPointer<CardManager> self(this);
    // The task id is kept so the destructor can cancel a startup that has not run yet. The configs
    // are captured as loaded, so the task sees them even if cards change before it runs.
    m_startupTask = m_services.scheduler.schedule(std::chrono::milliseconds(0), [self, configs] {
        if (!self)
            return;
        self->m_startupTask = 0;
        self->runStartupTask(configs);
    });
}

} // namespace quillpane
