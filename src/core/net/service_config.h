#pragma once
#include <string>

namespace lumora::net {

// The four installation settings of the online services. Each comes from its
// environment variable when that is set and not empty (LUMORA_SERVICE_URL,
// LUMORA_NEWS_URL, LUMORA_GEMINI_HOST, LUMORA_GEMINI_API_KEY), else from the
// config file (service_config_path(); lines "key = value" with the keys
// service_url, news_url, gemini_host, gemini_api_key; "#" starts a comment).
// The URLs must be http:// or https:// URLs; anything else counts as unset.
struct ServiceConfig {
    std::string service_url;
    std::string news_url;
    std::string gemini_host;
    std::string gemini_api_key;
};

// Reads the settings afresh on every call (the environment and the file may
// change while the program runs). Never throws; a missing or unreadable file
// gives empty values.
ServiceConfig load_service_config();

// "$XDG_CONFIG_HOME/lumora/service.conf", XDG_CONFIG_HOME defaulting to
// "~/.config". Never throws.
std::string service_config_path();

// The URL of an endpoint of the service (or news) directory: the base URL
// followed by the file name, with a "/" between them when the base lacks one.
// When no base URL is configured, writes one console line saying so and
// returns "" (which the HTTP client fails as a connection error). Never throws.
std::string service_endpoint(const std::string& file_name);
std::string news_endpoint(const std::string& file_name);

// The text with the configured Gemini API key (and any "key=" query value)
// replaced by "[redacted]", for console lines. Never throws.
std::string redact_secrets(const std::string& text);

}  // namespace lumora::net
