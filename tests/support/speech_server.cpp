/*
 * Runs a real speech-dispatcher as a child process inside a temporary folder and reads its log to
 * learn what it was asked to say. The constructor checks the installed files, builds a
 * configuration, spawns the server and waits for its socket; a failed check, spawn or wait leaves
 * a reason instead of throwing. The log is the only channel back, so wait_for_text polls it. The
 * destructor body ends the process before the folder member is removed.
 */
#include "support/speech_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace lumora::test {
namespace fs = std::filesystem;

namespace {
constexpr const char* kServer = "/usr/bin/speech-dispatcher";
constexpr const char* kSystemConfig = "/etc/speech-dispatcher";
constexpr const char* kEspeakModule = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";
}  // namespace

HeadlessSpeechServer::HeadlessSpeechServer() {
    for (const char* needed : {kServer, kSystemConfig, kEspeakModule}) {
        if (!fs::exists(needed)) {
            reason_ = std::string(needed) + " is missing (package speech-dispatcher)";
            return;
        }
    }
    const fs::path conf = dir_.path() / "conf", home = dir_.path() / "home",
                   logs = dir_.path() / "log";
    fs::copy(kSystemConfig, conf, fs::copy_options::recursive);
    fs::create_directories(home);
    fs::create_directories(logs);
    {
        // Appending keeps the copied settings and places these after them. The block closes the
        // stream, so the text is on disk before the server starts.
        std::ofstream out(conf / "speechd.conf", std::ios::app);
        out << "\nAudioOutputMethod \"libao\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "AddModule \"dummy\" \"sd_dummy\" \"\"\n"
               "DefaultModule espeak-ng\n"
               "LogLevel 5\n";
    }
    std::ofstream(home / ".libao") << "default_driver=null\n";

    const std::string socket = (dir_.path() / "sock").string();
    std::vector<std::string> args = {kServer, "-s",          "-t", "0",
                                     "-C",    conf.string(), "-S", socket,
                                     "-L",    logs.string(), "-P", (dir_.path() / "pid").string()};
    std::vector<std::string> env = {"HOME=" + home.string(),
                                    "XDG_RUNTIME_DIR=" + dir_.path().string()};
    // The inherited HOME and XDG_RUNTIME_DIR are left out, because with a name listed twice it
    // would be open which value the child sees.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
            env.push_back(entry);
        }
    }
    // posix_spawn wants arrays that end in a null pointer. The entries point into args and env, so
    // those must not change until the spawn is done.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, kServer, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        reason_ = "speech-dispatcher could not be started";
        return;
    }
    // Up to 500 rounds of 10 ms make the 5 s named in the message below.
    for (int i = 0; i < 500 && !fs::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // pid_ stays set here, so the destructor still stops a server that never opened its socket.
    if (!fs::exists(socket))
        reason_ = "speech-dispatcher did not open its socket within 5 s";
}

HeadlessSpeechServer::~HeadlessSpeechServer() {
    // pid_ is -1 when nothing was started, and kill with -1 would signal every process the user
    // may signal.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // waitpid with WNOHANG returns 0 while the child runs and its pid once it is reaped. The
    // server gets 300 times 10 ms, about 3 s, to end by itself.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be ignored, so the blocking wait ends and leaves no zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string HeadlessSpeechServer::address() const {
    return "unix_socket:" + (dir_.path() / "sock").string();
}

std::string HeadlessSpeechServer::log() const {
    // A log that does not exist yet gives an empty string, which wait_for_text takes as not found.
    std::ifstream in(dir_.path() / "log" / "speech-dispatcher.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HeadlessSpeechServer::wait_for_text(const std::string& text,
                                         std::chrono::milliseconds limit) const {
    // The bars on both sides make the match exact: "hello" is not found in "|hello world|".
    const std::string line = "Queueing message |" + text + "|";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The log is read at least once, even with a limit of 0, and from its start each time, so a
    // text queued before the call counts too.
    do {
        if (log().find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace lumora::test
