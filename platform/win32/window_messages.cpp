#include "platform/win32/window_messages.h"

#include <strings.h>  // for strcasecmp

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_member.h"
#include "platform/win32/window_handles.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

struct class_record {
    std::string name;
    WNDPROC procedure = nullptr;
    int extraBytes = 0;
    HINSTANCE instance = nullptr;
    int windowCount = 0;
};

struct window_record {
    window_handle handle = 0;
    class_record* windowClass = nullptr;
    std::string title;
    bool isMessageOnly = false;
    bool isDestroying = false;
    std::vector<LONG_PTR> extra;  // one full pointer per 8 extra bytes, rounded up
};

struct case_insensitive_less {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// The windows of this process and its message queue; only the window thread touches them.
struct window_state {
    std::map<std::string, std::unique_ptr<class_record>, case_insensitive_less> classes;
    std::unordered_map<uint16_t, std::unique_ptr<window_record>> windows;  // by slot
    window_handle_allocator handles;
    std::deque<MSG> queue;
    bool isQuitPending = false;
    int quitCode = 0;
    bool hasTriedBus = false;
    std::unique_ptr<desktop_bus_member> bus;
};

// Never destroyed: components and client objects destroy their windows from static destructors.
window_state& state() {
    static auto* windows = new window_state;
    return *windows;
}

std::mutex& wakerMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::function<void()>& installedWaker() {
    static auto* waker = new std::function<void()>;
    return *waker;
}

// Read on the window thread without the lock: it only decides whether the bus watches for it.
std::atomic<bool> g_hasWaker{false};

uint64_t handleValue(HWND window) { return reinterpret_cast<uintptr_t>(window); }
HWND toHwnd(window_handle handle) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)); }

// The window of this process a handle names (full, or only its low 16 bits), else null.
window_record* findLocal(HWND window) {
    const uint64_t value = handleValue(window);
    if (value == 0 || value > 0xFFFFFFFFu) return nullptr;
    auto& windows = state().windows;
    const auto found = windows.find(handleSlot(static_cast<window_handle>(value)));
    if (found == windows.end()) return nullptr;
    const uint16_t generation = handleGeneration(static_cast<window_handle>(value));
    if (generation != 0 && generation != handleGeneration(found->second->handle)) return nullptr;
    return found->second.get();
}

bool matchesFilter(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr) {
        const window_record* record = findLocal(window);
        if (record == nullptr || findLocal(message.hwnd) != record) return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// Takes the first queued message the filter lets through, or WM_QUIT once the queue has none.
bool takeQueued(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    auto& queue = state().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!matchesFilter(*it, window, filterMin, filterMax)) continue;
        *message = *it;
        if (remove) queue.erase(it);
        return true;
    }
    if (state().isQuitPending) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state().quitCode), 0, 0, {0, 0}};
        if (remove) state().isQuitPending = false;
        return true;
    }
    return false;
}

LRESULT callProcedure(window_record* record, UINT message, WPARAM wParam, LPARAM lParam) {
    // Copied first: the procedure may destroy its own window.
    const WNDPROC procedure = record->windowClass->procedure;
    return procedure(toHwnd(record->handle), message, wParam, lParam);
}

LRESULT deliverSend(window_handle handle, UINT message, WPARAM wParam, LPARAM lParam) {
    window_record* record = findLocal(toHwnd(handle));
    return record != nullptr ? callProcedure(record, message, wParam, lParam) : 0;
}

// Queues a posted message; false, with ERROR_NOT_ENOUGH_QUOTA, when the queue is full.
bool queuePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& queue = state().queue;
    if (queue.size() >= kMaxPostedMessages) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    queue.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    return true;
}

void deliverPost(window_handle handle, UINT message, WPARAM wParam, LPARAM lParam) {
    window_record* record = findLocal(toHwnd(handle));
    // The sender counts what waits on its side; a post past a full queue here is lost, as one
    // that the sender was refused would be.
    if (record != nullptr && !queuePost(toHwnd(record->handle), message, wParam, lParam)) {
        static bool hasSaid = false;
        if (!std::exchange(hasSaid, true)) {
            OutputDebugStringA(
                "PostMessageA: the message queue is full; posts from other "
                "processes past it are dropped");
        }
    }
}

void wakeWindowThread() {
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> lock(wakerMutex());
        waker = installedWaker();
    }
    if (waker) waker();
}

// The desktop bus this process belongs to, joined at the first window call when ORVO_DESKTOP
// names one; null for a desktop of one process (none named, none served, or the server gone).
desktop_bus_member* bus() {
    window_state& windowState = state();
    if (!windowState.hasTriedBus) {
        windowState.hasTriedBus = true;
        const char* path = std::getenv("ORVO_DESKTOP");
        if (path != nullptr && *path != '\0') {
            windowState.bus = desktop_bus_member::join(
                path, desktop_bus_member::delivery{deliverSend, deliverPost, wakeWindowThread});
        }
    }
    desktop_bus_member* member = windowState.bus.get();
    if (member == nullptr || !member->isConnected()) return nullptr;
    member->watchChannels(g_hasWaker.load(std::memory_order_relaxed));
    return member;
}

// Handles every arrival from the bus that is already there.
// Posts of other threads, taken into the queue by the window thread; the flag spares it the lock
// while there are none.
std::mutex& otherThreadsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::deque<MSG>& otherThreadsPosts() {
    static auto* posts = new std::deque<MSG>;
    return *posts;
}

std::atomic<bool> g_hasOtherThreadsPosts{false};

void handleArrivals() {
    if (g_hasOtherThreadsPosts.exchange(false)) {
        std::deque<MSG> posts;
        {
            std::lock_guard<std::mutex> lock(otherThreadsMutex());
            posts.swap(otherThreadsPosts());
        }
        for (const MSG& post : posts) {
            if (findLocal(post.hwnd) != nullptr) {
                queuePost(post.hwnd, post.message, post.wParam, post.lParam);
            }
        }
    }
    if (desktop_bus_member* member = bus()) {
        while (member->pump(false)) {
        }
    }
}

}  // namespace

void leaveDesktopBus() {
    state().bus.reset();
    state().hasTriedBus = false;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    bus();
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || *windowClass->lpszClassName == '\0' ||
        windowClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = state().classes;
    if (classes.count(windowClass->lpszClassName) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto record = std::make_unique<class_record>();
    record->name = windowClass->lpszClassName;
    record->procedure = windowClass->lpfnWndProc;
    record->extraBytes = windowClass->cbWndExtra;
    record->instance = windowClass->hInstance;
    classes.emplace(record->name, std::move(record));
    // An atom is only ever compared with 0 by its users.
    static ATOM nextAtom = 0xC000;
    nextAtom = nextAtom == 0xFFFF ? 0xC000 : static_cast<ATOM>(nextAtom + 1);
    return nextAtom;
}

BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/) {
    if (className == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = state().classes;
    const auto found = classes.find(className);
    if (found == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    if (found->second->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return 0;
    }
    classes.erase(found);
    return 1;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, void* menu,
                     HINSTANCE instance, void* param) {
    if (className == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& windowState = state();
    const auto found = windowState.classes.find(className);
    if (found == windowState.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    std::optional<window_handle> handle;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (desktop_bus_member* member = bus()) {
        handle = member->createWindow(parent != HWND_MESSAGE, className,
                                      windowName != nullptr ? windowName : "");
    } else if (windowState.windows.size() >= kMaxWindowsPerProcess) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    } else {
        // Slots of windows the bus gave out before it went stay taken.
        do {
            handle = windowState.handles.allocate();
        } while (handle && windowState.windows.count(handleSlot(*handle)) != 0);
    }
    // The last error says why: set above, or by the bus.
    if (!handle) return nullptr;
    auto record = std::make_unique<window_record>();
    record->handle = *handle;
    record->windowClass = found->second.get();
    record->title = windowName != nullptr ? windowName : "";
    record->isMessageOnly = parent == HWND_MESSAGE;
    record->extra.assign((static_cast<std::size_t>(found->second->extraBytes) + 7) / 8, 0);
    ++record->windowClass->windowCount;
    window_record* created = record.get();
    windowState.windows[handleSlot(*handle)] = std::move(record);

    CREATESTRUCTA create{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<long>(style),
        windowName, className, exStyle};
    const HWND window = toHwnd(*handle);
    if (callProcedure(created, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE.
    if (findLocal(window) == nullptr) return nullptr;
    return window;
}

BOOL DestroyWindow(HWND window) {
    window_record* record = findLocal(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A DestroyWindow from inside WM_DESTROY: the outer call finishes the job.
    if (record->isDestroying) return 1;
    record->isDestroying = true;
    callProcedure(record, WM_DESTROY, 0, 0);
    auto& windowState = state();
    const window_handle handle = record->handle;
    --record->windowClass->windowCount;
    windowState.windows.erase(handleSlot(handle));
    windowState.handles.release(handle);
    if (desktop_bus_member* member = bus()) member->destroyWindow(handle);
    // Posts to a dead window would reach whatever window reuses its slot.
    for (auto it = windowState.queue.begin(); it != windowState.queue.end();) {
        if (handleValue(it->hwnd) == handle) {
            it = windowState.queue.erase(it);
        } else {
            ++it;
        }
    }
    return 1;
}

BOOL IsWindow(HWND window) {
    if (findLocal(window) != nullptr) return 1;
    desktop_bus_member* member = bus();
    return member != nullptr && member->findWindow(handleValue(window)) ? 1 : 0;
}

HWND FindWindowA(const char* className, const char* windowName) {
    for (const auto& [slot, record] : state().windows) {
        if (record->isMessageOnly || record->isDestroying) continue;
        if (className != nullptr && strcasecmp(record->windowClass->name.c_str(), className) != 0) {
            continue;
        }
        if (windowName != nullptr && record->title != windowName) continue;
        return toHwnd(record->handle);
    }
    if (desktop_bus_member* member = bus()) {
        member->synchronize();
        if (const auto found = member->findTopLevel(className, windowName)) {
            return toHwnd(found->handle);
        }
    }
    return nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND window, int offset) {
    window_record* record = findLocal(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (offset < 0 || offset % 8 != 0 ||
        static_cast<std::size_t>(offset / 8) >= record->extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return record->extra[static_cast<std::size_t>(offset / 8)];
}

LONG_PTR SetWindowLongPtrA(HWND window, int offset, LONG_PTR value) {
    window_record* record = findLocal(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (offset < 0 || offset % 8 != 0 ||
        static_cast<std::size_t>(offset / 8) >= record->extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(record->extra[static_cast<std::size_t>(offset / 8)], value);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        // A snapshot: receivers may create or destroy windows, their own or others'.
        std::vector<window_handle> targets;
        for (const auto& [slot, record] : state().windows) {
            if (!record->isMessageOnly && !record->isDestroying) targets.push_back(record->handle);
        }
        const std::size_t localCount = targets.size();
        if (desktop_bus_member* member = bus()) {
            // Windows made just now by other processes may not have reached our copy yet.
            member->synchronize();
            for (const window_handle remote : member->topLevelWindows()) targets.push_back(remote);
        }
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (i < localCount) {
                if (window_record* record = findLocal(toHwnd(targets[i]))) {
                    callProcedure(record, message, wParam, lParam);
                }
            } else if (desktop_bus_member* member = bus()) {
                if (const auto remote = member->findWindow(targets[i])) {
                    member->send(*remote, message, wParam, lParam);
                }
            }
        }
        return 1;
    }
    if (window_record* record = findLocal(window)) {
        return callProcedure(record, message, wParam, lParam);
    }
    if (desktop_bus_member* member = bus()) {
        if (const auto remote = member->findWindow(handleValue(window))) {
            return member->send(*remote, message, wParam, lParam);
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = nullptr;
    if (window == HWND_BROADCAST) {
        // As on Windows, a broadcast reaches the windows whose queues have room.
        for (const auto& [slot, record] : state().windows) {
            if (record->isMessageOnly || record->isDestroying) continue;
            queuePost(toHwnd(record->handle), message, wParam, lParam);
        }
        if (desktop_bus_member* member = bus()) {
            member->synchronize();
            for (const window_handle remote : member->topLevelWindows()) {
                if (const auto found = member->findWindow(remote)) {
                    member->post(*found, message, wParam, lParam);
                }
            }
        }
        return 1;
    }
    if (window != nullptr) {
        window_record* record = findLocal(window);
        if (record == nullptr) {
            desktop_bus_member* member = bus();
            const auto remote =
                member != nullptr ? member->findWindow(handleValue(window)) : std::nullopt;
            if (!remote) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            return member->post(*remote, message, wParam, lParam) ? 1 : 0;
        }
        target = toHwnd(record->handle);
    }
    return queuePost(target, message, wParam, lParam) ? 1 : 0;
}

void postFromAnyThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(otherThreadsMutex());
        otherThreadsPosts().push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    }
    g_hasOtherThreadsPosts = true;
    wakeWindowThread();
}

void PostQuitMessage(int exitCode) {
    state().isQuitPending = true;
    state().quitCode = exitCode;
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    handleArrivals();
    for (;;) {
        if (takeQueued(message, window, filterMin, filterMax, true)) {
            return message->message == WM_QUIT ? 0 : 1;
        }
        desktop_bus_member* member = bus();
        if (member == nullptr) break;
        member->pump(true);
    }
    // Only this thread fills the queue of a desktop of one process, so waiting would be forever.
    OutputDebugStringA("GetMessageA: no message is queued and none can arrive");
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    handleArrivals();
    return takeQueued(message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? 1
                                                                                             : 0;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) return 0;
    window_record* record = findLocal(message->hwnd);
    if (record == nullptr) return 0;
    return callProcedure(record, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG* /*message*/) { return 0; }

LRESULT DefWindowProcA(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return 0;
}

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
    std::string line = caption != nullptr ? caption : "";
    line += ": ";
    line += text != nullptr ? text : "";
    OutputDebugStringA(line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return IDOK;
}

std::function<void()> setWindowMessageWaker(std::function<void()> waker) {
    std::lock_guard<std::mutex> lock(wakerMutex());
    g_hasWaker.store(static_cast<bool>(waker), std::memory_order_relaxed);
    return std::exchange(installedWaker(), std::move(waker));
}
