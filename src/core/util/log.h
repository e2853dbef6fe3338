#pragma once
#include <functional>
#include <string>

namespace lumora {

// The program's console log: plain lines, no levels. Lines go to standard
// output unless a sink is installed (the command-line tool sends them to
// standard error so that standard output holds only its result).
// Thread-safe; never throws.
void log_line(const std::string& text);

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink; an empty function restores standard output.
void set_log_sink(LogSink sink);

}  // namespace lumora
