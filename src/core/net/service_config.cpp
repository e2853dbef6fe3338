/*
 * Finds the online services' settings and builds what callers need from them: endpoint URLs and
 * text with the keys masked. No state is kept between calls. An endpoint or redaction call runs
 * load_service_config() anew, which parses the whole config file first and then lets a non-empty
 * environment variable win over the file's value. A missing setting travels as an empty string,
 * and for a base URL it turns into a console line and an empty endpoint.
 */
#include "core/net/service_config.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "core/util/log.h"

namespace lumora::net {
namespace {

std::string env_value(const char* name) {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset and empty both come out as "", which is what lets the config file step in.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::map<std::string, std::string> read_config_file() {
    std::map<std::string, std::string> values;
    // A file that cannot be opened leaves the stream failed, so the loop never runs and the map
    // stays empty.
    std::ifstream in(service_config_path());
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return values;
}

bool is_http_url(const std::string& url) {
    // rfind from position 0 can match only at the start, so this is a prefix test. It is
    // case-sensitive.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string endpoint(const std::string& base, const char* what, const char* env_name,
                     const char* key, const std::string& file_name) {
    if (base.empty()) {
        log_line(std::string("The Lumora ") + what + " is not configured: set " + env_name +
                 " or " + key + " in " + service_config_path() + ".");
        return "";
    }
    return base.back() == '/' ? base + file_name : base + "/" + file_name;
}

}  // namespace

std::string service_config_path() {
    std::string base = env_value("XDG_CONFIG_HOME");
    if (base.empty())
        base = env_value("HOME") + "/.config";
    return base + "/lumora/service.conf";
}

ServiceConfig load_service_config() {
    const auto file = read_config_file();
    auto pick = [&](const char* env, const char* key) {
        std::string v = env_value(env);
        if (!v.empty())
            return v;
        const auto it = file.find(key);
        return it == file.end() ? std::string() : it->second;
    };
    ServiceConfig c;
    c.service_url = pick("LUMORA_SERVICE_URL", "service_url");
    c.news_url = pick("LUMORA_NEWS_URL", "news_url");
    c.gemini_host = pick("LUMORA_GEMINI_HOST", "gemini_host");
    c.gemini_api_key = pick("LUMORA_GEMINI_API_KEY", "gemini_api_key");
    // The check comes after the choice of source: a malformed environment value clears the setting
    // and does not fall back to the file.
    if (!is_http_url(c.service_url))
        c.service_url.clear();
    if (!is_http_url(c.news_url))
        c.news_url.clear();
    return c;
}

std::string service_endpoint(const std::string& file_name) {
    return endpoint(load_service_config().service_url, "service", "LUMORA_SERVICE_URL",
                    "service_url", file_name);
}

std::string news_endpoint(const std::string& file_name) {
    return endpoint(load_service_config().news_url, "news service", "LUMORA_NEWS_URL", "news_url",
                    file_name);
}

std::string redact_secrets(const std::string& text) {
    std::string out = text;
    const std::string key = load_service_config().gemini_api_key;
    const std::string mark = "[redacted]";
    if (!key.empty()) {
        for (auto pos = out.find(key); pos != std::string::npos; pos = out.find(key, pos)) {
            out.replace(pos, key.size(), mark);
            // Searching resumes behind the inserted mark. Otherwise a key that occurs within the
            // mark itself would be found again and again, and the loop would not end.
            pos += mark.size();
        }
    }
    // A key passed as a query parameter is hidden even when it is not the
    // configured one (a caller's own key, an encoded form of it).
    for (auto pos = out.find("key="); pos != std::string::npos; pos = out.find("key=", pos)) {
        // Only a parameter named exactly "key" counts; the "key=" inside "monkey=1" is passed
        // over.
        const bool starts_param = pos > 0 && (out[pos - 1] == '?' || out[pos - 1] == '&');
        pos += 4;
        if (!starts_param)
            continue;
        // The value runs to the next "&", "#" or space, or to the end of the text: "?key=abc&x=1"
        // becomes "?key=[redacted]&x=1".
        const auto end = out.find_first_of("&# ", pos);
        out.replace(pos, (end == std::string::npos ? out.size() : end) - pos, mark);
        pos += mark.size();
    }
    return out;
}

}  // namespace lumora::net
