// lumora-cli: the core without a window. Results go to standard output; the
// program's console log lines go to standard error so the output can be piped.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "command.h"
#include "core/net/http_log.h"
#include "core/util/log.h"
#include "platform/adapters.h"

namespace lumora::cli {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}

void print_help(std::FILE* out) {
    std::fprintf(out, "usage: lumora-cli COMMAND [ARGS]\n\ncommands:\n");
    auto sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const auto& c : sorted) {
        const std::string head = c.name + (c.usage.empty() ? "" : " " + c.usage);
        std::fprintf(out, "  %-28s %s\n", head.c_str(), c.summary.c_str());
    }
}
}  // namespace

CommandRegistrar::CommandRegistrar(Command command) {
    registry().push_back(std::move(command));
}

const std::vector<Command>& commands() {
    return registry();
}

int usage_error(const std::string& name) {
    for (const auto& c : registry()) {
        if (c.name == name)
            std::fprintf(stderr, "usage: lumora-cli %s %s\n", c.name.c_str(), c.usage.c_str());
    }
    return 2;
}

}  // namespace lumora::cli

int main(int argc, char** argv) {
    using namespace lumora::cli;
    // As in the program: the HTTP client prints its details only when asked.
    lumora::net::set_http_log_level(lumora::net::HttpLogLevel::warning);
    lumora::set_log_sink([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    lumora::platform::install_adapters();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        print_help(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    for (const auto& c : commands()) {
        if (c.name == name)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "lumora-cli: unknown command '%s' (see lumora-cli --help)\n",
                 name.c_str());
    return 2;
}
