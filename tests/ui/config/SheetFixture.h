/*
 * Builds the card manager and a SettingsManager over the fixture's fakes in SetUp. open() then
 * creates and shows an AddEditCardSheet wired to those services, appending every saved card to
 * saved and counting cancels. open() needs SetUp to have run, since it dereferences the card and
 * settings managers. Calling it again replaces the previous sheet.
 */
#pragma once

// A sheet over a card manager on the engine fixture, with fake clipboard, scheduler, secrets
// and file picker.

#include "engine/CardManagerFixture.h"
#include "engine/FileBookmarkManager.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeFilePicker.h"
#include "fakes/FakeSessionValidator.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "ui/config/AddEditCardSheet.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillpane {

class SheetFixture : public CardManagerFixture
{
public:
    void SetUp() override
    {
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
    }

    AddEditCardSheet &open(std::optional<CardConfig> config = std::nullopt)
    {
        // The keyring check reads the fake secrets store when the sheet calls it, so a test sets
        // secrets.available before open().
        sheet = std::make_unique<AddEditCardSheet>(
            AddEditCardSheet::Services { *cards, *settings, oauth2, scheduler, clipboard, true, pushServer, &files, workerHosts, tester,
                                        [this] { return secrets.isAvailable(); } }, std::move(config),
            [this](const CardConfig &c) {
                // The card is recorded before the optional duringSave hook runs, so the hook
                // already finds it in saved.
                saved.push_back(c);
                if (duringSave)
                    duringSave(c);
            },
            [this] { ++cancels; });
        sheet->show();
        return *sheet;
    }

    std::vector<std::string> shownNames() const
    {
        std::vector<std::string> names;
        // Names are each shown section widget's object name, in the order shownSections lists
        // them.
        for (const SheetSection s : sheet->shownSections())
            names.push_back(sheet->section(s)->objectName().toStdString());
        return names;
    }

    static CardConfig oauth2Card(const std::string &tokenURL)
    {
        CardConfig c = makeCard("Secured");
        c.authType = AuthType::oauth2;
        c.oauth2Config = OAuth2Config { tokenURL, "client", std::nullopt, std::nullopt };
        return c;
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    FakeClipboard clipboard;
    FakeFilePicker picker;
    // Declared after picker so member initialisation hands it the picker's address; a test can
    // swap in another picker later with setFilePicker.
    FileBookmarkManager files { &picker };
    std::set<std::string> workerHosts;
    JSONPathTesterFactory tester;
    SecureURLSession session;
    // Built from session, secrets and clock, so it must stay declared after session.
    OAuth2TokenManager oauth2 { session, secrets, clock };
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    // The push server whose addresses the sheet shows; none by default.
    const LocalPushServer *pushServer = nullptr;
    std::unique_ptr<AddEditCardSheet> sheet;
    std::vector<CardConfig> saved;
    std::function<void(const CardConfig &)> duringSave;
    int cancels = 0;
};

} // namespace quillpane
