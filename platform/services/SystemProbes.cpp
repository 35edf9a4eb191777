/*
 * Answers desktop questions through GIO and GSettings and makes UUIDs with GLib, releasing each
 * GLib object or string it receives.
 */
#include "services/SystemProbes.h"

#include <gio/gio.h>

namespace services {

bool hasHandlerForScheme(std::string const& scheme)
{
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!handler)
        return false;
    g_object_unref(handler);
    return true;
}

bool locationServicesEnabled()
{
    // The schema is looked up first: asking GSettings for a schema that is not installed would abort
    // the process.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    // TRUE also searches the parent schema sources, so schemas installed system-wide are found.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.system.location", TRUE);
    if (!schema)
        return false;
    bool enabled = false;
    // The key is checked as well, because reading a key that the schema lacks is also fatal in
    // GSettings.
    if (g_settings_schema_has_key(schema, "enabled")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        enabled = g_settings_get_boolean(settings, "enabled");
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return enabled;
}

std::string randomUuid()
{
    // GLib allocates the string, so it is copied and then freed.
    gchar* random = g_uuid_string_random();
    std::string uuid(random);
    g_free(random);
    return uuid;
}

bool isUuid(std::string const& text)
{
    return g_uuid_string_is_valid(text.c_str());
}

} // namespace services
