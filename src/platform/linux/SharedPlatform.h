#pragma once

namespace quillpane {

class SecretStore;
class UserDefaults;

// The process-wide platform layers. Every default user-defaults domain must be one object:
// each file-backed instance rewrites its whole file, so two on the same file lose writes.
namespace sharedPlatform {
UserDefaults &standardDefaults();
UserDefaults &appGroupDefaults();
SecretStore &secretStore();
} // namespace sharedPlatform

} // namespace quillpane
