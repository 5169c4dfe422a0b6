#include <exception>
#include <future>
#include <stdexcept>
#include <utility>

#include "core/hub_home.h"
#include "gui/view.h"
#include "runtimes/runtime_in_use.h"

namespace hub {
namespace {

using Job = std::function<std::function<void()>(Hub&)>;

// The dialog that names the programs holding the engine; Retry repeats the job unless the
// storage folder it ran against was switched meanwhile.
std::function<void()> inUseContinuation(View* view, std::string label, Job job, std::filesystem::path home,
                                        const RuntimeInUse& error) {
    return [view, label = std::move(label), job = std::move(job), home = std::move(home),
            version = error.version(), hints = error.hints()] {
        Dialog dialog;
        dialog.title = "Korvel " + version + " is in use";
        dialog.confirm = "Retry";
        dialog.lines = hints;
        dialog.onConfirm = [view, label, job, home](const std::string&, const std::string&) {
            if (hubHome().lexically_normal() != home.lexically_normal()) {
                throw std::runtime_error("Hub storage changed. Choose the engine again.");
            }
            view->work(label, job);
        };
        view->dialog = std::move(dialog);
    };
}

}  // namespace

void View::work(const std::string& label, Job job) {
    if (workTask.valid()) throw std::runtime_error("Operation in progress");
    workTask = std::async(std::launch::async, [this, label, job = std::move(job), copy = *hub]() mutable {
        try {
            return job(copy);
        } catch (const RuntimeInUse& error) {
            return inUseContinuation(this, label, job, copy.home(), error);
        }
    });
    busyLabel = label;
    dirty = true;
}

void View::runPending() {
    if (!pending) return;
    // Moved out first, so that the action may queue another one.
    const std::function<void()> action = std::move(pending);
    pending = nullptr;
    try {
        action();
    } catch (const std::exception& error) {
        setStatus(error.what(), true);
    }
    dirty = true;
}

}  // namespace hub
