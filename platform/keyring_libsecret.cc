#include "platform/keyring.h"

#include <libsecret/secret.h>
#include <string.h>

#include <memory>

#include "platform/shared_library.h"

namespace korvel::platform {

namespace {

// The functions of libsecret and of the GLib it stands on, loaded when the keyring is first
// used rather than at start-up.
struct Functions {
    decltype(&secret_password_lookup_sync) lookup;
    decltype(&secret_service_search_sync) search;
    decltype(&secret_attributes_build) attributesBuild;
    decltype(&secret_item_get_locked) itemLocked;
    decltype(&secret_password_store_sync) store;
    decltype(&secret_password_clear_sync) clear;
    decltype(&secret_password_free) passwordFree;
    decltype(&g_error_free) errorFree;
    decltype(&g_list_free_full) listFreeFull;
    decltype(&g_hash_table_unref) hashTableUnref;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_io_error_quark) ioErrorQuark;
    decltype(&g_dbus_error_quark) dbusErrorQuark;
};

// Null when the library or one of its functions is missing: then no Secret Service is reachable.
const Functions* secretLibrary() {
    static Functions functions{};
    static const bool found = [] {
        FunctionLoader loader("libsecret-1.so.0");
        loader.take(functions.lookup, "secret_password_lookup_sync")
            .take(functions.search, "secret_service_search_sync")
            .take(functions.attributesBuild, "secret_attributes_build")
            .take(functions.itemLocked, "secret_item_get_locked")
            .take(functions.store, "secret_password_store_sync")
            .take(functions.clear, "secret_password_clear_sync")
            .take(functions.passwordFree, "secret_password_free")
            .take(functions.errorFree, "g_error_free")
            .take(functions.listFreeFull, "g_list_free_full")
            .take(functions.hashTableUnref, "g_hash_table_unref")
            .take(functions.objectUnref, "g_object_unref")
            .take(functions.ioErrorQuark, "g_io_error_quark")
            .take(functions.dbusErrorQuark, "g_dbus_error_quark");
        return loader.complete();
    }();
    return found ? &functions : nullptr;
}

class KeyringCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "keyring"; }
    std::string message(int value) const override {
        switch (static_cast<KeyringFailure>(value)) {
            case KeyringFailure::Unreachable:
                return "no Secret Service is reachable";
            case KeyringFailure::Refused:
                return "the Secret Service refused the request";
        }
        return "unknown keyring failure";
    }
};

struct ErrorFree {
    void operator()(GError* error) const noexcept { secretLibrary()->errorFree(error); }
};
using ErrorOwner = std::unique_ptr<GError, ErrorFree>;

struct PasswordFree {
    void operator()(gchar* password) const noexcept {
        ::explicit_bzero(password, ::strlen(password));
        secretLibrary()->passwordFree(password);
    }
};
using PasswordOwner = std::unique_ptr<gchar, PasswordFree>;

SecretSchema schemaOf(const KeyringItem& item) {
    SecretSchema schema{};
    schema.name = item.schema;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {item.attribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// A bus that cannot be reached, or one on which no Secret Service runs or can be started.
bool unreachable(const GError& error) {
    if (error.domain == secretLibrary()->ioErrorQuark()) {
        return error.code != G_IO_ERROR_TIMED_OUT && error.code != G_IO_ERROR_CANCELLED;
    }
    if (error.domain == secretLibrary()->dbusErrorQuark()) {
        switch (error.code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_FILE_NOT_FOUND:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
                return true;
            default:
                return false;
        }
    }
    return false;
}

std::error_code failureOf(const ErrorOwner& error) {
    return make_error_code(unreachable(*error) ? KeyringFailure::Unreachable : KeyringFailure::Refused);
}

struct ItemsFree {
    void operator()(GList* items) const noexcept { secretLibrary()->listFreeFull(items, secretLibrary()->objectUnref); }
};
using ItemsOwner = std::unique_ptr<GList, ItemsFree>;

struct AttributesFree {
    void operator()(GHashTable* attributes) const noexcept { secretLibrary()->hashTableUnref(attributes); }
};
using AttributesOwner = std::unique_ptr<GHashTable, AttributesFree>;

// Refused when a locked item has the item's attribute value; clear when none has. The
// service is only asked which items match, never to unlock them. A locked item's schema cannot
// be matched: a collection that was never unlocked since the service started (after a reboot,
// in a new session) shows its items' attributes only as hashes under a generic schema.
std::error_code lockedMatch(const KeyringItem& item) {
    const Functions* functions = secretLibrary();
    SecretSchema schema = schemaOf(item);
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    const AttributesOwner attributes(functions->attributesBuild(&schema, item.attribute, item.value.c_str(), nullptr));
    GError* raw = nullptr;
    const ItemsOwner items(functions->search(nullptr, &schema, attributes.get(), SECRET_SEARCH_ALL, nullptr, &raw));
    const ErrorOwner failure(raw);
    if (failure) return failureOf(failure);
    for (const GList* at = items.get(); at != nullptr; at = at->next) {
        if (functions->itemLocked(static_cast<SecretItem*>(at->data))) return make_error_code(KeyringFailure::Refused);
    }
    return {};
}

}  // namespace

const std::error_category& keyringCategory() noexcept {
    static const KeyringCategory category;
    return category;
}

std::error_code make_error_code(KeyringFailure failure) noexcept {
    return {static_cast<int>(failure), keyringCategory()};
}

std::optional<std::string> readSecret(const KeyringItem& item, std::error_code& error) {
    const Functions* functions = secretLibrary();
    if (functions == nullptr) {
        error = make_error_code(KeyringFailure::Unreachable);
        return std::nullopt;
    }
    const SecretSchema schema = schemaOf(item);
    GError* raw = nullptr;
    PasswordOwner password(functions->lookup(&schema, nullptr, &raw, item.attribute, item.value.c_str(), nullptr));
    const ErrorOwner failure(raw);
    if (failure) {
        error = failureOf(failure);
        return std::nullopt;
    }
    if (password) {
        error.clear();
        return std::string(password.get());
    }
    // The lookup answers as if there were no item when the item is locked and cannot be unlocked
    // here (no desktop session to ask); one that is there but locked is a refusal.
    error = lockedMatch(item);
    return std::nullopt;
}

std::error_code storeSecret(const KeyringItem& item, const std::string& label, const std::string& secret) {
    const Functions* functions = secretLibrary();
    if (functions == nullptr) return make_error_code(KeyringFailure::Unreachable);
    const SecretSchema schema = schemaOf(item);
    GError* raw = nullptr;
    const gboolean stored = functions->store(&schema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                             &raw, item.attribute, item.value.c_str(), nullptr);
    const ErrorOwner failure(raw);
    if (failure) return failureOf(failure);
    if (!stored) return make_error_code(KeyringFailure::Refused);
    return {};
}

std::error_code removeSecret(const KeyringItem& item) {
    const Functions* functions = secretLibrary();
    if (functions == nullptr) return make_error_code(KeyringFailure::Unreachable);
    const SecretSchema schema = schemaOf(item);
    GError* raw = nullptr;
    functions->clear(&schema, nullptr, &raw, item.attribute, item.value.c_str(), nullptr);
    const ErrorOwner failure(raw);
    if (failure) return failureOf(failure);
    return {};
}

}  // namespace korvel::platform
