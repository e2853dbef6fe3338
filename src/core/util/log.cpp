#include "core/util/log.h"

#include <cstdio>
#include <mutex>

namespace lumora {
namespace {
// Leaked on purpose: detached worker threads may still log while the
// process runs its static destructors.
std::mutex& log_mutex() {
    static auto* m = new std::mutex;
    return *m;
}
LogSink& log_sink() {
    static auto* sink = new LogSink;
    return *sink;
}
}  // namespace

void log_line(const std::string& text) {
    std::lock_guard<std::mutex> lock(log_mutex());
    if (log_sink()) {
        log_sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void set_log_sink(LogSink sink) {
    std::lock_guard<std::mutex> lock(log_mutex());
    log_sink() = std::move(sink);
}

}  // namespace lumora
