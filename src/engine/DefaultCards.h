#pragma once

// The cards a new installation starts with ("Disk" and "System", backed by two scripts the
// program writes into its scripts folder at every start) and the sample cards the empty
// card list offers.

#include "model/records/CardConfig.h"

#include <QString>

#include <string>
#include <vector>

namespace quillpane {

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

    // At every start: rewrites both scripts; the two cards to add the first time in a
    // user-defaults domain, none after. None when `folder` is empty.
    static std::vector<CardConfig> install(UserDefaults &defaults, const QString &folder);
    // Writes both scripts; the two cards to add again, none when a write fails.
    static std::vector<CardConfig> defaultScriptCards(const QString &folder);
};

} // namespace quillpane
