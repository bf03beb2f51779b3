#pragma once

#include <string>

namespace quillpane {

// Starting the program when the user logs in.
class LoginItem
{
public:
    enum class Status { Enabled, NotRegistered };

    virtual ~LoginItem() = default;

    // On failure returns false with a readable description in *error (when given).
    virtual bool registerItem(std::string *error = nullptr) = 0;
    // Removing an item that is not there succeeds.
    virtual bool unregisterItem(std::string *error = nullptr) = 0;
    virtual Status status() const = 0;
};

} // namespace quillpane
