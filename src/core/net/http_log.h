#pragma once

namespace lumora::net {

// How much the HTTP client itself writes to the console. The program sets
// "warning" at start so that ordinary requests leave no console lines; the
// client prints request and connection details only at "info".
enum class HttpLogLevel { info, warning };

void set_http_log_level(HttpLogLevel level);  // thread-safe
HttpLogLevel http_log_level();

}  // namespace lumora::net
