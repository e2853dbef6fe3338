/*
 * Converts a presentation by running soffice as a child process and waiting for it under a
 * deadline. The program is looked up on PATH, given a throwaway profile folder and output folder,
 * and started with its output discarded. The file it produces is then copied to the caller's path
 * and both folders are removed. A failed run or copy comes back as text in the result, while a
 * missing soffice is thrown as OfficeSuiteMissing.
 */
#include "platform/office_convert_libreoffice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/formats/office_convert.h"

// Handed to posix_spawn below, so the child runs with this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

// Tries the PATH entries in order and returns the first match. Empty entries are skipped, so the
// current directory is not searched through them: "/a::/b" moves start through 0, 3 and 4 and
// tests just /a and /b.
std::optional<std::string> find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The equality admits a trailing colon: start then equals size(), the entry is empty, and the
    // missing next colon ends the loop.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// A fresh private folder under the system's temporary folder.
std::optional<fs::path> make_temp_dir(const char* prefix) {
    std::error_code ec;
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string,
    // and it holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path(ec) / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

std::string file_url(const fs::path& path) {
    // Percent-encode what a URL path cannot hold as it is.
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating null.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            url += buf;
        }
    }
    return url;
}

// Runs argv in a process group of its own with output discarded; returns its
// exit status, or nullopt when it was killed after the time-out (or never ran).
std::optional<int> run_with_time_out(const std::vector<std::string>& args,
                                     std::chrono::seconds time_out, std::string& error) {
    // The pointers borrow from args, which must stay unchanged until the spawn returns.
    // posix_spawn needs the closing null to find the end of the list.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so the time-out also reaches the office suite's
    // child processes (soffice is a launcher that starts soffice.bin).
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid the group id, which is why kill(-pid) below reaches the
    // whole group.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so rc and not errno goes to strerror. argv[0]
    // is used as a path, with no PATH search.
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = std::string("cannot start ") + args[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + time_out;
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the child still runs. Asking before the deadline check means a
        // child that has just finished counts as finished even when its time is up.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            error = "lost the conversion process";
            return std::nullopt;
        }
        // After the group is killed, the blocking waitpid reaps the child so that no zombie stays
        // behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            error = "conversion timed out";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by a signal has no exit status; -1 stands in for it and the caller reports it
    // as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::string> convert_with_libreoffice(const std::string& ppt_path,
                                                    const std::string& pptx_path,
                                                    std::chrono::seconds time_out) {
    const auto soffice = find_on_path("soffice");
    if (!soffice)
        throw OfficeSuiteMissing("LibreOffice (soffice) is not installed");

    const auto profile = make_temp_dir("lumora_lo_profile_");
    const auto out_dir = make_temp_dir("lumora_lo_out_");
    // Either folder may be missing when this runs, so each is tested. Removal errors go to ec and
    // do not change the result.
    auto cleanup = [&] {
        std::error_code ec;
        if (profile)
            fs::remove_all(*profile, ec);
        if (out_dir)
            fs::remove_all(*out_dir, ec);
    };
    if (!profile || !out_dir) {
        cleanup();
        return "cannot create temporary folders";
    }
    std::string error;
    const auto status =
        run_with_time_out({*soffice, "-env:UserInstallation=" + file_url(*profile), "--headless",
                           "--norestore", "--nolockcheck", "--convert-to", "pptx", "--outdir",
                           out_dir->string(), fs::absolute(ppt_path).string()},
                          time_out, error);
    std::optional<std::string> failure;
    // soffice names its output after the input's stem: "/x/talk.ppt" gives "talk.pptx" in out_dir.
    const fs::path produced = *out_dir / (fs::path(ppt_path).stem().string() + ".pptx");
    std::error_code ec;
    if (!status) {
        failure = error;
    } else if (*status != 0) {
        failure = "soffice exited with status " + std::to_string(*status);
    } else if (!fs::is_regular_file(produced, ec) || fs::file_size(produced, ec) == 0) {
        failure = "soffice produced no presentation";
    } else {
        // Overwrites only the placeholder that the caller claimed for us.
        fs::copy_file(produced, pptx_path, fs::copy_options::overwrite_existing, ec);
        if (ec)
            failure = "cannot write " + pptx_path + ": " + ec.message();
    }
    // Must follow the copy, since the produced file lives in out_dir.
    cleanup();
    return failure;
}

void install_libreoffice_converter() {
    set_ppt_converter([](const std::string& ppt_path, const std::string& pptx_path) {
        return convert_with_libreoffice(ppt_path, pptx_path, kLibreOfficeTimeOut);
    });
}

}  // namespace lumora::platform
