#pragma once

#include "platform/SecretStore.h"

#include <map>
#include <utility>

namespace quillpane {

// Generic passwords in memory. `locked` makes every read empty (as a locked collection
// does); failNextWrite() makes the next save fail at the given step.
class FakeSecretStore : public SecretStore
{
public:
    SecretWriteResult save(const std::string &service, const std::string &account,
                           const std::string &value) override;
    std::optional<std::string> load(const std::string &service, const std::string &account) override;
    bool remove(const std::string &service, const std::string &account) override;
    bool isAvailable() override { return available; }

    void failNextWrite(SecretWriteResult::Outcome outcome, int code = 2,
                       std::string message = "fake failure");

    bool locked = false;
    // What isAvailable() answers (reads and writes are not affected).
    bool available = true;
    // Every save fails (as a keyring that refuses writes does).
    bool refuseWrites = false;
    // Every item, by (service, account).
    std::map<std::pair<std::string, std::string>, std::string> items;
    int adds = 0;
    int updates = 0;
    int removes = 0;

private:
    std::optional<SecretWriteResult> m_nextFailure;
};

} // namespace quillpane
