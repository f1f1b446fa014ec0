#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace pelomir::test {

// Changes environment variables for one scope and puts the old values back, also when a test
// fails midway.
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    void set(const char* name, const QByteArray& value) {
        save(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }
    // Every plain HTTP request goes to proxy (a loopback server); no other proxy setting is
    // left, so an https hop goes straight to where it points.
    void proxyThrough(const QByteArray& proxy) {
        set("http_proxy", proxy);
        for (const char* name :
             {"no_proxy", "NO_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unset(name);
        }
    }
    ~EnvironmentGuard() {
        for (qsizetype i = m_saved.size(); i-- > 0;) { // the oldest value last
            const Saved& saved = m_saved[i];
            saved.present ? qputenv(saved.name, saved.value) : qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool present;
    };
    void save(const char* name) {
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    QList<Saved> m_saved;
};

} // namespace pelomir::test
