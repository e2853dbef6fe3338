/*
 * Sends announcements to speech-dispatcher over one connection kept in a Link. available() starts
 * the connection attempt on a detached thread and waits a short time for it; speak() and stop() do
 * not connect and throw when there is no connection, so available() has to come first. The output
 * and the worker share the Link under its mutex. When a call to the server fails, the connection
 * is dropped and available() may open a new one after the retry interval.
 */
#include "platform/speech_dispatcher_output.h"

#include <libspeechd.h>
#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/util/log.h"

namespace lumora::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Shared with the connecting worker, which may outlive the output when the
// server hangs.
struct Link {
    // Guards the other fields, and is also held during the cancel and say calls, so these do not
    // overlap.
    std::mutex lock;
    std::condition_variable changed;
    SPDConnection* conn = nullptr;
    // True from start_attempt() until the worker finishes, which keeps a second attempt from
    // starting meanwhile.
    bool connecting = false;
    bool reported = false;  // the current failure has been logged
    // Set by the destructor; a worker that connects later then closes its connection instead of
    // storing it.
    bool closed = false;
    // Fixes the waiting deadline, while last_attempt fixes the next retry. drop() moves just the
    // latter, so the interval counts from the loss.
    Clock::time_point attempt_started;
    std::optional<Clock::time_point> last_attempt;
};

// Called with the lock held. An attempt that first times out and later fails is logged once, with
// the first reason.
void report_unavailable(Link& link, const std::string& why) {
    if (link.reported)
        return;
    link.reported = true;
    log_line("Screen reader output not available: " + why);
}

class SpeechDispatcherOutput : public ScreenReaderOutput {
  public:
    explicit SpeechDispatcherOutput(SpeechDispatcherOptions options)
        : options_(options), link_(std::make_shared<Link>()) {}

    ~SpeechDispatcherOutput() override {
        std::lock_guard<std::mutex> guard(link_->lock);
        link_->closed = true;
        if (link_->conn)
            spd_close(link_->conn);
        link_->conn = nullptr;
    }

    bool available() override {
        std::unique_lock<std::mutex> guard(link_->lock);
        if (link_->conn)
            return true;
        // With the default 60 s, an attempt that fails at 0 s makes a call at 59 s return false at
        // once, and a call at 60 s tries again.
        const bool retry_due =
            !link_->last_attempt || Clock::now() - *link_->last_attempt >= options_.retry_interval;
        if (!link_->connecting && retry_due) {
            start_attempt();
        }
        if (link_->connecting) {
            // Counted from the start of the attempt, not from this call: with 500 ms, a call 300
            // ms in waits at most 200 ms, and one after the deadline does not wait.
            const auto deadline = link_->attempt_started + options_.connect_timeout;
            link_->changed.wait_until(guard, deadline, [&] { return !link_->connecting; });
            if (link_->connecting)
                report_unavailable(*link_, "no speech server answered");
        }
        return link_->conn != nullptr;
    }

    void speak(const std::string& text, bool interrupt) override {
        std::lock_guard<std::mutex> guard(link_->lock);
        if (!link_->conn)
            throw std::runtime_error("not connected to speech-dispatcher");
        // drop() throws, so the text is not sent after a failed cancel. Empty text with interrupt
        // set just cancels.
        if (interrupt && spd_cancel(link_->conn) != 0)
            drop("speech-dispatcher refused to cancel");
        if (!text.empty() && spd_say(link_->conn, SPD_MESSAGE, text.c_str()) < 0) {
            drop("speech-dispatcher did not accept the text");
        }
    }

    void stop() override {
        std::lock_guard<std::mutex> guard(link_->lock);
        if (!link_->conn)
            throw std::runtime_error("not connected to speech-dispatcher");
        if (spd_cancel(link_->conn) != 0)
            drop("speech-dispatcher refused to cancel");
    }

  private:
    // Called with the lock held.
    void start_attempt() {
        link_->connecting = true;
        link_->reported = false;
        link_->attempt_started = Clock::now();
        link_->last_attempt = link_->attempt_started;
        // Captures the Link by shared pointer and not this, because the output may be destroyed
        // while spd_open2 blocks. The lock is taken after that call, so a hung server does not
        // hold up the other methods.
        std::thread([link = link_, autospawn = options_.autospawn] {
            char* error = nullptr;
            SPDConnection* conn = spd_open2("lumora", "announcements", nullptr, SPD_MODE_SINGLE,
                                            nullptr, autospawn ? 1 : 0, &error);
            // Copied before the message is freed.
            const std::string why =
                error ? error : "speech-dispatcher did not accept the connection";
            free(error);
            std::lock_guard<std::mutex> guard(link->lock);
            link->connecting = false;
            if (conn && link->closed) {
                spd_close(conn);
            } else if (conn) {
                link->conn = conn;
            } else {
                report_unavailable(*link, why);
            }
            link->changed.notify_all();
        }).detach();
    }

    // The server went away: forget the connection (a new attempt follows
    // after the retry interval) and report the failure. Lock held.
    [[noreturn]] void drop(const std::string& why) {
        spd_close(link_->conn);
        link_->conn = nullptr;
        link_->last_attempt = Clock::now();
        throw std::runtime_error(why);
    }

    const SpeechDispatcherOptions options_;
    std::shared_ptr<Link> link_;
};

}  // namespace

std::shared_ptr<ScreenReaderOutput> create_speech_dispatcher_output(
    SpeechDispatcherOptions options) {
    return std::make_shared<SpeechDispatcherOutput>(options);
}

}  // namespace lumora::platform
