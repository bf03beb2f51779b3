/*
 * Returns the factory that the card editor calls to open a JSONPath test view. Each call copies
 * the editor's arguments field by field into the view's inputs. It then shows a new view over the
 * given widget, wired to the shared session, the token manager and the editor's URL parser.
 */
#include "ui/config/JSONPathTester.h"

#include "ui/config/FormHelpers.h"
#include "ui/config/SheetFieldModels.h"
#include "ui/rules/JSONPathTestView.h"

namespace quillpane {

JSONPathTesterFactory makeJSONPathTester(SecureURLSession &session, OAuth2TokenManager &oauth2)
{
    // session and oauth2 are captured by reference, which is why both must outlive the factory and
    // every view it opens.
    return [&session, &oauth2](QWidget *over, const JSONPathTestArguments &arguments,
                               std::function<void(const std::string &)> usePath, std::function<void()> dismiss) {
        JSONPathTestInputs inputs;
        inputs.url = arguments.url;
        inputs.authType = arguments.authType;
        inputs.basicUsername = arguments.basicUsername;
        inputs.basicPassword = arguments.basicPassword;
        inputs.bearerToken = arguments.bearerToken;
        inputs.oauth2Config = arguments.oauth2Config;
        inputs.oauth2CardId = arguments.oauth2CardId;
        inputs.headers = arguments.headers;
        inputs.jsonPath = arguments.jsonPath;
        auto *view = new JSONPathTestView(JSONPathTestModel::Services::on(session, oauth2, &parseEditorURL),
                                          std::move(inputs), std::move(usePath), std::move(dismiss), over);
        // The view deletes itself when closed, so nothing here keeps or frees it.
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->show();
    };
}

} // namespace quillpane
