// window_messages.h: the window and message services of Windows, on POSIX. The client libraries,
// the comms-server and driver stand-ins and the desktop program talk to each other through these
// windows and messages, as they would on a Windows desktop.
//
// One thread owns the windows of a process (the thread that first creates one); every function
// here is for that thread only, except the few marked "any thread". In one process SendMessage
// calls the window procedure directly and PostMessage queues on the process's message queue.
// When ORVO_DESKTOP names a desktop bus (desktop_bus.h), the windows of every process joined to it
// form one desktop: handles are unique across it, HWND_BROADCAST reaches the top-level windows of
// every process, and WM_COPYDATA (its block copied) and plain messages with integer parameters
// cross to windows of other processes. Without ORVO_DESKTOP the process is a desktop of its own.
//
// Handles: the low 16 bits of a handle name a window uniquely on the desktop, and a handle given
// with only its low 16 bits finds the same window, because the link protocol carries handles as
// 16-bit words. Higher bits tell a live handle from a stale one with the same low bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct HWND__;
using HWND = HWND__*;
using UINT = unsigned int;
using DWORD = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using BOOL = int;
using ATOM = uint16_t;
using HINSTANCE = void*;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_USER = 0x0400;

// Reaches every top-level window of the desktop, never a message-only one.
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);
// The parent that makes a window message-only: it receives sends and posts but no broadcast.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(-3);

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr int IDOK = 1;

// Error codes of GetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;
inline constexpr DWORD ERROR_TIMEOUT = 1460;

// The posted messages a message queue holds, as on Windows (USERPostMessageLimit): past it
// PostMessageA fails with ERROR_NOT_ENOUGH_QUOTA, so a receiver that never reads cannot make its
// senders hold more and more.
inline constexpr std::size_t kMaxPostedMessages = 10000;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;  // extra window bytes, read with GetWindowLongPtr at offsets 0, 8, ...
    HINSTANCE hInstance;
    void* hIcon;
    void* hCursor;
    void* hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// What WM_CREATE's lParam points to.
struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    long style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// WM_COPYDATA's lParam points to this; the receiver reads lpData only during the call. Across
// processes the cbData bytes are copied, and a handler's writes into the block are not returned.
struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    void* lpData;
};

struct POINT {
    long x;
    long y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

DWORD GetLastError();
void SetLastError(DWORD error);

// Registers a class by name (unique in the process); returns 0 and sets the last error when the
// name is taken or the record is incomplete.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// Fails (FALSE) while the class still has windows, or for a name never registered.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Creates a window of a registered class: top-level for a null parent, message-only for
// HWND_MESSAGE. WM_CREATE is sent before it returns, with a CREATESTRUCTA whose lpCreateParams is
// param; a WM_CREATE answer of -1 destroys the window again and gives null. Null and a last error
// for an unknown class, when the desktop has no free handle (ERROR_NOT_ENOUGH_MEMORY), or when
// this process already holds kMaxWindowsPerProcess windows (ERROR_NOT_ENOUGH_QUOTA).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, void* menu,
                     HINSTANCE instance, void* param);
// Sends WM_DESTROY, then the handle stops naming the window; FALSE for a handle that names no
// window of this process (a stale one included).
BOOL DestroyWindow(HWND window);
// True while the handle (full, or only its low 16 bits) names a window on the desktop.
BOOL IsWindow(HWND window);
// The top-level window whose class (and title, when windowName is not null) is given, else null.
HWND FindWindowA(const char* className, const char* windowName);

// The extra bytes of a window of this process, a full pointer at each multiple of 8; 0 and a last
// error for an offset outside them or a window of another process.
LONG_PTR GetWindowLongPtrA(HWND window, int offset);
// Returns the value held before.
LONG_PTR SetWindowLongPtrA(HWND window, int offset, LONG_PTR value);

// Calls the window's procedure and returns its answer: directly for a window of this process, over
// the desktop bus for another's (the caller handles sends that arrive while it waits, and queues
// posts). HWND_BROADCAST sends to every top-level window in turn and returns 1. A handle that names
// no window, or whose process goes away before answering, gives 0 and never a hang; so does a
// process that does not answer within the bus's send limit (desktop_bus_member.h), as a send to
// a hung window times out on Windows.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Any thread: queues the message for a window of this process, for a thread other than the window
// thread (a network thread handing work over). The window thread takes it into its queue at its
// next PeekMessage or GetMessage, and the waker (setWindowMessageWaker) is called so a sleeping
// window thread gets there; a window gone by then drops it.
void postFromAnyThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread; a null window posts a thread message. FALSE when the
// handle names no window, and FALSE with ERROR_NOT_ENOUGH_QUOTA when the window's queue already
// holds kMaxPostedMessages (for a window of another process: when that many wait here for it to
// read them). Across processes only integer parameters are carried.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the message loop of this thread to end: GetMessage returns 0 for it.
void PostQuitMessage(int exitCode);

// Takes the next queued message whose window matches (null: any) and whose number lies in
// [filterMin, filterMax] (both 0: any), handling sends from other processes while it waits.
// Returns 0 for WM_QUIT, else non-zero.
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);
// As GetMessageA without waiting; with PM_REMOVE the message found is taken off the queue.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Calls the procedure of the message's window; 0 for a message without a live window.
LRESULT DispatchMessageA(const MSG* message);
// No keyboard translation exists here; kept so message loops read as they do on Windows.
BOOL TranslateMessage(const MSG* message);
// The default answers: 0 for every message (WM_CREATE included).
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Windows without a screen: writes "caption: text" to the debug output and to standard error, and
// answers IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Any thread: called whenever a message, a send or a reply arrives for this process's window
// thread from another thread (the desktop bus reader). A host whose thread sleeps elsewhere (the
// panel host's work queue) installs one that wakes it, and then drains with PeekMessage. Returns
// the waker installed before. The desktop bus starts (or stops) watching for it at the window
// thread's next window call.
std::function<void()> setWindowMessageWaker(std::function<void()> waker);
