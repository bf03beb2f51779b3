// No Qt headers here: glib's headers use "signals" as an identifier.
#include "platform/linux/LibsecretStore.h"

#include "model/Text.h"

#include <libsecret/secret.h>

#include <memory>

namespace quillpane {

namespace {

// Built once on first use. The entry with a null name ends the attribute list, as libsecret
// requires.
const SecretSchema *schema()
{
    static const SecretSchema s = [] {
        SecretSchema built {};
        built.name = "com.quillpane.GenericPassword";
        built.flags = SECRET_SCHEMA_NONE;
        built.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
        built.attributes[1] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
        built.attributes[2] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
        return built;
    }();
    return &s;
}

// These deleters release the glib objects on every return path when their owners go out of scope.
struct HashTableUnref
{
    void operator()(GHashTable *t) const { g_hash_table_unref(t); }
};
struct ServiceUnref
{
    void operator()(SecretService *s) const { g_object_unref(s); }
};
struct ValueUnref
{
    void operator()(SecretValue *v) const { secret_value_unref(v); }
};
// Owns the list returned by a search: it frees the list and drops a reference to each item in it.
// A null list frees nothing.
struct ItemList
{
    GList *items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using Service = std::unique_ptr<SecretService, ServiceUnref>;

Attributes attributesFor(const std::string &service, const std::string &account)
{
    return Attributes(
        secret_attributes_build(schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

// Takes ownership of *error and clears it.
void takeError(GError **error, int *code, std::string *message)
{
    // A call that failed without setting a GError is reported as code -1 with "unknown error".
    if (!*error) {
        *code = -1;
        *message = "unknown error";
        return;
    }
    *code = (*error)->code;
    *message = (*error)->message ? (*error)->message : "";
    g_clear_error(error);
}

Service connect(GError **error)
{
    // Opens a session for passing secret values. The result is null when no secret service
    // answers, with `error` set by libsecret.
    return Service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error));
}

} // namespace

SecretWriteResult LibsecretStore::save(const std::string &service, const std::string &account,
                                       const std::string &value)
{
    SecretWriteResult result;
    GError *error = nullptr;
    Service svc = connect(&error);
    Attributes attrs = attributesFor(service, account);
    ItemList found;
    if (svc)
        found.items =
            secret_service_search_sync(svc.get(), schema(), attrs.get(), SECRET_SEARCH_ALL, nullptr, &error);
    // A failed connection and a failed search both report SearchFailed. A search that finds
    // nothing, with no error, goes on to store a new item.
    if (!svc || error) {
        result.outcome = SecretWriteResult::Outcome::SearchFailed;
        takeError(&error, &result.code, &result.message);
        return result;
    }

    std::unique_ptr<SecretValue, ValueUnref> secret(
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));

    if (found.items) {
        // Every match gets the new value, so whichever one a later read finds is current.
        result.outcome = SecretWriteResult::Outcome::Updated;
        for (GList *l = found.items; l; l = l->next) {
            if (!secret_item_set_secret_sync(SECRET_ITEM(l->data), secret.get(), nullptr, &error)) {
                // Items updated before the failing one keep the new value. Only the first failure
                // is reported, and the rest are not tried.
                result.outcome = SecretWriteResult::Outcome::UpdateFailed;
                takeError(&error, &result.code, &result.message);
                return result;
            }
        }
        return result;
    }

    // For example, service "mail" and account "me" give the label "Quillpane: mail me", which is
    // shown in keyring tools.
    const std::string label = "Quillpane: " + service + " " + account;
    if (!secret_service_store_sync(svc.get(), schema(), attrs.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   secret.get(), nullptr, &error)) {
        result.outcome = SecretWriteResult::Outcome::AddFailed;
        takeError(&error, &result.code, &result.message);
        return result;
    }
    result.outcome = SecretWriteResult::Outcome::Added;
    return result;
}

std::optional<std::string> LibsecretStore::load(const std::string &service, const std::string &account)
{
    GError *error = nullptr;
    Service svc = connect(&error);
    if (!svc) {
        g_clear_error(&error);
        return std::nullopt;
    }
    Attributes attrs = attributesFor(service, account);
    // No SECRET_SEARCH_UNLOCK: a locked item is skipped instead of raising an unlock prompt.
    ItemList found;
    found.items = secret_service_search_sync(
        svc.get(), schema(), attrs.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    // A failed search reads as if nothing were stored.
    if (error) {
        g_clear_error(&error);
        return std::nullopt;
    }
    for (GList *l = found.items; l; l = l->next) {
        SecretItem *item = SECRET_ITEM(l->data);
        // Locked matches are passed over, so an unlocked match found later can still be read.
        if (secret_item_get_locked(item))
            continue;
        std::unique_ptr<SecretValue, ValueUnref> secret(secret_item_get_secret(item));
        if (!secret)
            continue;
        gsize length = 0;
        const gchar *bytes = secret_value_get(secret.get(), &length);
        // The length comes from libsecret, so embedded zero bytes are kept, not cut off.
        std::string text(bytes, length);
        // A secret that is not valid UTF-8 ends the read with nothing, and later matches are not
        // tried.
        if (!text::isValidUtf8(text))
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

bool LibsecretStore::isAvailable()
{
    GError *error = nullptr;
    Service svc = connect(&error);
    g_clear_error(&error);
    // True exactly when a connection was made, whatever else the service holds.
    return svc != nullptr;
}

bool LibsecretStore::remove(const std::string &service, const std::string &account)
{
    GError *error = nullptr;
    Service svc = connect(&error);
    if (!svc) {
        g_clear_error(&error);
        return false;
    }
    Attributes attrs = attributesFor(service, account);
    ItemList found;
    found.items =
        secret_service_search_sync(svc.get(), schema(), attrs.get(), SECRET_SEARCH_ALL, nullptr, &error);
    if (error) {
        g_clear_error(&error);
        return false;
    }
    // A failed delete does not stop the rest from being deleted. The result is false if any delete
    // failed, and true when nothing matched.
    bool ok = true;
    for (GList *l = found.items; l; l = l->next) {
        if (!secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, &error)) {
            g_clear_error(&error);
            ok = false;
        }
    }
    return ok;
}

} // namespace quillpane
