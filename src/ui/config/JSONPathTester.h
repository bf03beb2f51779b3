#pragma once

// The card editor's JSONPath tester: the sheet of the rules folder over the editor, on the
// secure session and the token manager, with the editor's URL grammar.

#include "ui/config/ListSections.h"

namespace quillpane {

class OAuth2TokenManager;
class SecureURLSession;

// Both are borrowed and must outlive every tester it presents.
JSONPathTesterFactory makeJSONPathTester(SecureURLSession &session, OAuth2TokenManager &oauth2);

} // namespace quillpane
