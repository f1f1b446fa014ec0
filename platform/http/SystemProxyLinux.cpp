/*
 * Finds the proxy that a desktop user set by hand and returns it as a URL for libcurl.
 * fromSettings() first picks the desktop: on KDE fromKde() reads the ini file and its answer is
 * final, even when empty; elsewhere gio() supplies the GIO functions and proxySettings() opens the
 * settings object. On both paths the exceptions are checked before a proxy is read, and SOCKS is
 * used only when no HTTP proxy applies.
 */
#include "platform/http/SystemProxy.h"
#include "platform/os/LoadedLibrary.h"

#include <QDir>
#include <QSettings>
#include <memory>

// The desktop's proxy settings: KDE's in kioslaverc on a KDE desktop, elsewhere GNOME's and
// those of the desktops built on it (org.gnome.system.proxy), read through GIO's GSettings.
// GIO is loaded on the first request, like libcurl; without it, or without the schema, there
// are no settings.
namespace pelomir {

namespace {

// The GLib types are written as void* and gboolean as int, so no GIO header is needed to build;
// each signature has to match the library's, as the compiler cannot check it.
struct GioApi {
    void* (*g_settings_schema_source_get_default)() = nullptr;
    void* (*g_settings_schema_source_lookup)(void*, const char*, int) = nullptr;
    void (*g_settings_schema_unref)(void*) = nullptr;
    void* (*g_settings_new_full)(void*, void*, const char*) = nullptr;
    void* (*g_settings_get_child)(void*, const char*) = nullptr;
    char* (*g_settings_get_string)(void*, const char*) = nullptr;
    int (*g_settings_get_int)(void*, const char*) = nullptr;
    int (*g_settings_get_boolean)(void*, const char*) = nullptr;
    char** (*g_settings_get_strv)(void*, const char*) = nullptr;
    void (*g_object_unref)(void*) = nullptr;
    void (*g_free)(void*) = nullptr;
    void (*g_strfreev)(char**) = nullptr;
};

// Fails at the first function that is missing, so a table that passes has every pointer set.
bool resolveAll(LoadedLibrary& library, GioApi& api) {
    return library.resolve(api.g_settings_schema_source_get_default,
                           "g_settings_schema_source_get_default") &&
           library.resolve(api.g_settings_schema_source_lookup,
                           "g_settings_schema_source_lookup") &&
           library.resolve(api.g_settings_schema_unref, "g_settings_schema_unref") &&
           library.resolve(api.g_settings_new_full, "g_settings_new_full") &&
           library.resolve(api.g_settings_get_child, "g_settings_get_child") &&
           library.resolve(api.g_settings_get_string, "g_settings_get_string") &&
           library.resolve(api.g_settings_get_int, "g_settings_get_int") &&
           library.resolve(api.g_settings_get_boolean, "g_settings_get_boolean") &&
           library.resolve(api.g_settings_get_strv, "g_settings_get_strv") &&
           library.resolve(api.g_object_unref, "g_object_unref") &&
           library.resolve(api.g_free, "g_free") && library.resolve(api.g_strfreev, "g_strfreev");
}

const GioApi* gio() {
    static const LoadedApi<GioApi> api({{"gio-2.0", 0}}, resolveAll);
    return api.api();
}

// One settings object (a GSettings), released with it.
class Settings {
public:
    // Takes over the caller's reference. settings may be null; then only the bool test may be
    // used, since the readers pass the pointer on unchecked.
    Settings(const GioApi& api, void* settings) : m_api(api), m_settings(settings) {}
    ~Settings() {
        if (m_settings)
            m_api.g_object_unref(m_settings);
    }
    // A copy would release the same reference twice. Functions can still return a Settings by
    // value, as it is built directly in the caller's place.
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    explicit operator bool() const { return m_settings != nullptr; }
    Settings child(const char* name) const {
        return {m_api, m_api.g_settings_get_child(m_settings, name)};
    }
    // GSettings aborts the program on a key its schema lacks, so key must exist there. The string
    // it returns is ours to free, hence the copy before g_free().
    QByteArray text(const char* key) const {
        char* value = m_api.g_settings_get_string(m_settings, key);
        const QByteArray result(value);
        m_api.g_free(value);
        return result;
    }
    int number(const char* key) const { return m_api.g_settings_get_int(m_settings, key); }
    bool flag(const char* key) const { return m_api.g_settings_get_boolean(m_settings, key); }
    QList<QByteArray> list(const char* key) const {
        char** values = m_api.g_settings_get_strv(m_settings, key);
        QList<QByteArray> result;
        for (char** value = values; value && *value; ++value)
            result.append(QByteArray(*value));
        m_api.g_strfreev(values);
        return result;
    }

private:
    const GioApi& m_api;
    void* m_settings;
};

Settings proxySettings(const GioApi& api) {
    // The lookup comes first because creating a GSettings for a schema that is not installed
    // aborts the program; this way a missing schema just yields no settings.
    void* source = api.g_settings_schema_source_get_default();
    void* schema =
        source ? api.g_settings_schema_source_lookup(source, "org.gnome.system.proxy", 1) : nullptr;
    if (!schema)
        return {api, nullptr};
    void* settings = api.g_settings_new_full(schema, nullptr, nullptr);
    api.g_settings_schema_unref(schema);
    return {api, settings};
}

// "scheme://host:port" from one of the manual proxies; empty when its host is not set.
QByteArray manualProxy(const Settings& settings, const char* name, const char* scheme) {
    const Settings server = settings.child(name);
    const QByteArray host = server ? server.text("host").trimmed() : QByteArray();
    const int port = server ? server.number("port") : 0;
    if (host.isEmpty() || port <= 0 || port > 65535)
        return {};
    const QByteArray written = host.contains(':') ? '[' + host + ']' : host;
    return scheme + written + ':' + QByteArray::number(port);
}

bool onKde() {
    // The variable is a colon-separated list, so KDE has to be a whole entry of it.
    return qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':').contains("KDE");
}

// KDE writes "http://host 8080"; "scheme://host:port" for libcurl, empty when not set.
QByteArray kdeProxy(const QSettings& settings, const char* key, const char* scheme) {
    QByteArray value = settings.value(QLatin1String(key)).toString().toUtf8().trimmed();
    if (value.isEmpty())
        return {};
    const qsizetype space = value.lastIndexOf(' ');
    if (space > 0)
        value = value.left(space).trimmed() + ':' + value.mid(space + 1).trimmed();
    const qsizetype written = value.indexOf("://");
    return scheme + (written < 0 ? value : value.mid(written + 3));
}

QByteArray fromKde(const QByteArray& scheme, const QByteArray& host) {
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    QSettings settings(folder + QStringLiteral("/kioslaverc"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Proxy Settings"));
    if (settings.value(QStringLiteral("ProxyType")).toInt() != 1) // 1: set by hand
        return {};
    QList<QByteArray> exceptions;
    // QSettings already splits an unquoted list at its commas; a quoted one arrives as a single
    // string and is split here.
    for (const QString& entry : settings.value(QStringLiteral("NoProxyFor")).toStringList())
        exceptions += entry.toUtf8().split(',');
    const bool listed = SystemProxy::bypasses(exceptions, host, SystemProxy::Names::WithSubdomains);
    // Reversed: only the hosts listed go through the proxy.
    if (listed != settings.value(QStringLiteral("ReversedException")).toBool())
        return {};
    const QByteArray proxy =
        kdeProxy(settings, scheme == "https" ? "httpsProxy" : "httpProxy", "http://");
    return proxy.isEmpty() ? kdeProxy(settings, "socksProxy", "socks5h://") : proxy;
}

} // namespace

QByteArray SystemProxy::fromSettings(const QByteArray&, const QByteArray& scheme,
                                     const QByteArray& host) {
    if (onKde())
        return fromKde(scheme, host);
    const GioApi* api = gio();
    if (!api)
        return {};
    const Settings settings = proxySettings(*api);
    // "auto" (a PAC file) needs a script engine; such a request goes direct.
    if (!settings || settings.text("mode") != "manual")
        return {};
    if (bypasses(settings.list("ignore-hosts"), host, Names::WithSubdomains))
        return {};
    QByteArray proxy;
    if (scheme == "https") {
        proxy = manualProxy(settings, "https", "http://");
        // The http proxy stands in for https only when https has none of its own and the settings
        // say to share it.
        if (proxy.isEmpty() && settings.flag("use-same-proxy"))
            proxy = manualProxy(settings, "http", "http://");
    } else {
        proxy = manualProxy(settings, "http", "http://");
    }
    return proxy.isEmpty() ? manualProxy(settings, "socks", "socks5h://") : proxy;
}

} // namespace pelomir
