#pragma once

#include "cloud/CloudTokenManager.h"

namespace quillpane {

// The account's short-lived action token, sent with actions of push cards to the cloud's card
// workers. A CloudTokenManager on the "action-tokens" endpoint; an empty account token is
// still sent and the server decides.
class ActionTokenManager : public CloudTokenManager
{
    Q_OBJECT

public:
    static Endpoint actionEndpoint();

    explicit ActionTokenManager(Services services, QObject *parent = nullptr);
};

} // namespace quillpane
