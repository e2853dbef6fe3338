#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lumora::cli {

// One subcommand of lumora-cli. Each command file registers its commands with
// a static CommandRegistrar; main() dispatches on the first argument.
struct Command {
    std::string name;
    std::string usage;    // arguments after the name, e.g. "FILE QUERY"
    std::string summary;  // one line for --help
    // Arguments after the command name; returns the exit status.
    std::function<int(const std::vector<std::string>& args)> run;
};

struct CommandRegistrar {
    explicit CommandRegistrar(Command command);
};

const std::vector<Command>& commands();

// Prints "usage: lumora-cli NAME USAGE" for the named command on standard
// error; returns 2 (the exit status of a usage error).
int usage_error(const std::string& name);

}  // namespace lumora::cli
