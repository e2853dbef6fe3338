#pragma once
#include <gtest/gtest.h>

#include "core/net/http_client.h"
#include "support/fake_service.h"
#include "support/temp_env.h"

namespace lumora::test {

// A fake service configured as the installation's service, with time-outs
// shortened to one second and no config file of the user's in the way.
class ServiceTest : public testing::Test {
  protected:
    ServiceTest() { net::set_timeout_override_for_testing(std::chrono::milliseconds(1000)); }
    ~ServiceTest() override { net::set_timeout_override_for_testing(std::chrono::milliseconds(0)); }
    // Points the service URL somewhere else (a refused port, nothing).
    void use_service_url(std::optional<std::string> url) {
        url_.emplace("LUMORA_SERVICE_URL", url);
    }

    TempDir config_home_;
    ScopedEnv xdg_{"XDG_CONFIG_HOME", config_home_.path().string()};
    FakeService service;
    std::optional<ScopedEnv> url_{std::in_place, "LUMORA_SERVICE_URL", service.base_url()};
};

// A reply slower than the shortened time-out.
inline Reply slow_reply() {
    return Reply{.delay = std::chrono::milliseconds(2500)};
}

}  // namespace lumora::test
