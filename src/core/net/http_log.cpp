/*
 * Keeps one process-wide log level in an atomic, so a thread may set or read it without a lock; it
 * is "info" until set.
 */
#include "core/net/http_log.h"

#include <atomic>

namespace lumora::net {
namespace {
std::atomic<HttpLogLevel> level{HttpLogLevel::info};
}

void set_http_log_level(HttpLogLevel l) {
    level.store(l);
}
HttpLogLevel http_log_level() {
    return level.load();
}

}  // namespace lumora::net
