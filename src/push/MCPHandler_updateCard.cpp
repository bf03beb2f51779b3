// update_card: pushes a value, a value list or items into a push card through the card
// store's push merge, or posts a local notification.
#include "model/Json.h"
#include "model/PushBounds.h"
#include "model/Uuid.h"
#include "model/records/PushData.h"
#include "platform/NotificationService.h"
#include "push/MCPHandler.h"
#include "push/PushTarget.h"

namespace quillpane {

// Only a missing key gets its default. A key that is present keeps its value, even null.
Json MCPHandler::applyItemDefaults(Json item)
{
    if (!item.contains("title"))
        item["title"] = "Value";
    if (!item.contains("type"))
        item["type"] = "string";
    return item;
}

void MCPHandler::updateCardTool(const UpdateCardArguments &a, ToolDone done)
{
    // A notification overrides everything else: the other arguments are ignored, and the card need
    // not exist or be a push card.
    if (a.notification)
        return sendNotification(a.card, *a.notification, std::move(done));

    if (!findPushCard(a.card))
        return done(
            toolError("CARD_NOT_FOUND", "Card '" + a.card + "' not found or is not a local push card"));

    // With items given, the single-value fields (valueText, valueList, title, type, icon, emoji,
    // color) are ignored. The card-level fields below still apply.
    Json items = Json::array();
    if (a.items) {
        for (const Json &item : *a.items)
            items.push_back(applyItemDefaults(item));
    } else {
        // With neither items nor valueText, valueList must be set, because it is dereferenced
        // below.
        const bool isList = !a.valueText;
        Json item = Json::object();
        // For example, valueText "42" with no title or type gives
        // {"title":"Value","type":"string","value":"42"}, while a value list gives title "Log" and
        // type "log".
        item["title"] = a.title.value_or(isList ? "Log" : "Value");
        item["type"] = a.type.value_or(isList ? "log" : "string");
        if (isList)
            item["value"] = *a.valueList;
        else
            item["value"] = *a.valueText;
        json::putIfPresent(item, "icon", a.icon);
        json::putIfPresent(item, "emoji", a.emoji);
        json::putIfPresent(item, "color", a.color);
        items.push_back(std::move(item));
    }

    Json push = Json::object();
    push["card"] = a.card;
    push["items"] = std::move(items);
    json::putIfPresent(push, "menuBar", a.menuBar);
    json::putIfPresent(push, "menuBarBackground", a.menuBarBackground);
    json::putIfPresent(push, "columns", a.columns);
    json::putIfPresent(push, "actions", a.actions);

    PushData data;
    // Any exception from the parse becomes one VALIDATION_ERROR, and its own text is not passed
    // on.
    try {
        data = PushData::fromJson(push);
    } catch (const std::exception &) {
        return done(toolError("VALIDATION_ERROR", "Failed to create push data"));
    }
    // Cut here rather than by the card store, so that the answer says what was left out.
    data.cuts = a.cuts;
    pushbounds::apply(data);
    // A refusal text from the store becomes PUSH_TOO_LARGE, and nothing is reported as updated.
    if (auto refusal = m_cards.handlePush(data, false))
        return done(toolError("PUSH_TOO_LARGE", *refusal));

    Json out = Json::object();
    out["success"] = true;
    out["message"] = "Updated card '" + a.card + "' successfully";
    // What was cut is appended to the message, after "; ".
    if (const auto note = data.cuts.note())
        out["message"] = out["message"].get<std::string>() + "; " + *note;
    done(std::move(out));
}

void MCPHandler::sendNotification(const std::string &card, const Json &notification, ToolDone done)
{
    const auto title = notification.find("title");
    // Only the title is required. The body, subtitle and sound are used only when they are
    // strings; other types are ignored.
    if (title == notification.end() || !title->is_string())
        return done(toolError("VALIDATION_ERROR", "Notification requires a 'title'"));

    NotificationService::Request request;
    // A fresh random UUID makes the identifier distinct on every call, even for the same card.
    request.identifier = "quillpane-" + card + "-" + Uuid::random().toString();
    request.title = title->get<std::string>();
    if (const auto it = notification.find("body"); it != notification.end() && it->is_string())
        request.body = it->get<std::string>();
    if (const auto it = notification.find("subtitle"); it != notification.end() && it->is_string())
        request.subtitle = it->get<std::string>();
    if (const auto it = notification.find("sound"); it != notification.end() && it->is_string()) {
        // "default" leaves the sound unset. Any other string is passed on as the sound.
        if (it->get<std::string>() != "default")
            request.sound = it->get<std::string>();
    }
    request.userInfo["card"] = card;

    auto disabled = [] {
        return toolError(
            "NOTIFICATIONS_DISABLED",
            "Notifications are disabled for Quillpane: no notification server answers on the session bus.");
    };
    NotificationService *service = m_notifications;
    // Without a service the call is refused at once, and no permission is asked.
    if (!service)
        return done(disabled());

    // Nothing below refers to this handler: the service may answer after it is gone.
    auto post = [service, request, card](ToolDone done) {
        service->add(request, [card, done = std::move(done)](const NotificationService::Error &error) {
            if (error)
                return done(toolError("NOTIFICATION_ERROR", "Failed to send notification: " + *error));
            Json out = Json::object();
            out["success"] = true;
            out["message"] = "Notification sent for card '" + card + "'";
            done(std::move(out));
        });
    };
    // Authorized posts at once, denied refuses, and not determined asks for permission first. Each
    // branch hands done to exactly one path.
    service->authorizationStatus([service, post, disabled, done = std::move(done)](
                                     NotificationService::AuthorizationStatus status) mutable {
        switch (status) {
        case NotificationService::AuthorizationStatus::denied:
            return done(disabled());
        case NotificationService::AuthorizationStatus::authorized:
            return post(std::move(done));
        case NotificationService::AuthorizationStatus::notDetermined:
            // Leaves the switch to ask for permission below.
            break;
        }
        service->requestAuthorization(
            [post, done = std::move(done)](bool granted, const NotificationService::Error &error) mutable {
                // The error is checked before granted, so a failed request reports
                // AUTHORIZATION_ERROR whatever granted holds.
                if (error) {
                    return done(toolError("AUTHORIZATION_ERROR",
                                          "Failed to request notification permission: " + *error));
                }
                if (!granted)
                    return done(toolError("NOTIFICATIONS_NOT_AUTHORIZED",
                                          "Notification permission was not granted."));
                post(std::move(done));
            });
    });
}

} // namespace quillpane
