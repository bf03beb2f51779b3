#pragma once

// The cards a new installation starts with ("Disk" and "System", backed by two scripts the
// program writes into its scripts folder at every start) and the sample cards the empty
// card list offers.

#include "model/records/CardConfig.h"

#include <QString>

#include <string>
#include <vector>

namespace quillpane {

class CardManager;
class UserDefaults;

class DefaultCards
{
public:
    static constexpr const char *kInstalledKey = "defaultCardsV2Installed";
    static constexpr const char *kDiskScript = "default-disk.sh";
    static constexpr const char *kCpuScript = "default-cpu.sh";

    // <Application Support>/scripts; empty when there is no Application Support folder.
    static QString defaultScriptsFolder();
    // Where the sample cards' documents are served, as built in; may be empty.
    static std::string samplesBaseURL();

    // The built-in text of a default script.
    static QByteArray scriptText(const char *fileName);
    // Creates the folder when missing, writes the built-in text atomically and makes it
    // executable (0755). False when either step failed.
    static bool writeScript(const QString &folder, const char *fileName);

    static CardConfig scriptCard(const std::string &name, const std::string &scriptPath, double interval);
    // The six sample HTTP cards, fetching <base>/1.json ... <base>/6.json; none with an empty
    // base (a build without a samples address).
    static std::vector<CardConfig> sampleCards(const std::string &baseURL);

    // At every start: rewrites both scripts, then adds the two cards once per user-defaults
    // domain. Nothing when `folder` is empty.
    static void install(CardManager &manager, UserDefaults &defaults, const QString &folder);
    // Writes both scripts and adds both cards again; nothing when a write fails.
    static void addDefaultScriptCards(CardManager &manager, const QString &folder);
    static void loadSampleCards(CardManager &manager, const std::string &baseURL);
};

} // namespace quillpane
