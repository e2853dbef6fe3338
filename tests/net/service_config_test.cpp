/*
 * Checks how the service settings are gathered from a configuration file and environment
 * variables, how endpoints are built from them, and how keys are removed from text. Each test
 * first isolates itself from the settings of the machine, then adds variables on top of that clean
 * state.
 */
#include "core/net/service_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/log_capture.h"
#include "support/temp_env.h"

namespace lumora::net {
namespace {

// Points the configuration directory at an empty temporary one and unsets the service variables.
// config_home must stay the first member: xdg is initialised from its path, and members are
// destroyed in reverse order, so the directory outlasts the variable that names it.
struct CleanEnv {
    test::TempDir config_home;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config_home.path().string()};
    test::ScopedEnv service{"LUMORA_SERVICE_URL", std::nullopt};
    test::ScopedEnv news{"LUMORA_NEWS_URL", std::nullopt};
    test::ScopedEnv host{"LUMORA_GEMINI_HOST", std::nullopt};
    test::ScopedEnv key{"LUMORA_GEMINI_API_KEY", std::nullopt};

    void write_file(const std::string& text) {
        std::filesystem::create_directories(config_home.path() / "lumora");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the settings are loaded.
        std::ofstream(config_home.path() / "lumora" / "service.conf") << text;
    }
};

TEST(ServiceConfig, EnvironmentWinsOverTheFile) {
    CleanEnv env;
    // The file mixes a comment line, spaces around the equals sign and a trailing space, none of
    // which may end up in the values.
    env.write_file(
        "# installation\n service_url = https://svc.example/api/ \nnews_url=http://n.example/news\n"
        "gemini_host = gemini.example\ngemini_api_key = K1\n");
    auto c = load_service_config();
    EXPECT_EQ(c.service_url, "https://svc.example/api/");
    EXPECT_EQ(c.news_url, "http://n.example/news");
    EXPECT_EQ(c.gemini_host, "gemini.example");
    EXPECT_EQ(c.gemini_api_key, "K1");
    // One base URL ends in a slash and the other does not, yet both endpoints have exactly one
    // before the file name.
    EXPECT_EQ(service_endpoint("extract.php"), "https://svc.example/api/extract.php");
    EXPECT_EQ(news_endpoint("live_news.php"), "http://n.example/news/live_news.php");

    test::ScopedEnv svc("LUMORA_SERVICE_URL", "http://127.0.0.1:9/");
    test::ScopedEnv key("LUMORA_GEMINI_API_KEY", "K2");
    c = load_service_config();
    EXPECT_EQ(c.service_url, "http://127.0.0.1:9/");
    EXPECT_EQ(c.gemini_api_key, "K2");
}

TEST(ServiceConfig, UnconfiguredOrNonHttpServiceGivesNoEndpointAndOneLine) {
    for (const char* value : {"", "ftp://svc.example/", "svc.example/"}) {
        CleanEnv env;
        // Declared after env, which unset the same variable, so this value is the one in force.
        test::ScopedEnv svc("LUMORA_SERVICE_URL", value);
        test::LogCapture log;
        EXPECT_EQ(service_endpoint("extract.php"), "") << value;
        ASSERT_EQ(log.lines().size(), 1u) << value;
        EXPECT_NE(log.lines()[0].find("not configured"), std::string::npos);
    }
}

// The configured key is removed wherever it stands in the text. The value of a key parameter is
// removed whatever it is, up to a following #, so zzz goes too. The name must match as a whole,
// which leaves "monkey=1" alone.
TEST(ServiceConfig, RedactsTheKey) {
    CleanEnv env;
    test::ScopedEnv key("LUMORA_GEMINI_API_KEY", "AbC-123");
    EXPECT_EQ(redact_secrets("https://h/v1/files?alt=json&key=AbC-123"),
              "https://h/v1/files?alt=json&key=[redacted]");
    EXPECT_EQ(redact_secrets("bad key AbC-123 here"), "bad key [redacted] here");
    EXPECT_EQ(redact_secrets("https://h/x?key=zzz#f"), "https://h/x?key=[redacted]#f");
    EXPECT_EQ(redact_secrets("monkey=1"), "monkey=1");
}

}  // namespace
}  // namespace lumora::net
