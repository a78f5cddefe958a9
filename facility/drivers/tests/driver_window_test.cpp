#include "facility/drivers/driver_window.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "facility/drivers/driver_window_names.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/library_loading.h"
#include "platform/win32/owned_window.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"
#include "testing/pump_messages.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

// Infodrivers 51 and 52, router 12 with 4 sources and 4 destinations.
constexpr const char* kInstances =
    "<instances>\n"
    "  <instance id=\"info_a\" type=\"infodriver\" device=\"51\"/>\n"
    "  <instance id=\"info_b\" type=\"infodriver\" device=\"52\"/>\n"
    "  <instance id=\"rtr\" type=\"router\" device=\"12\"/>\n"
    "</instances>\n";
constexpr int kWorkstation = 7;

// A raw client window: records every message a driver sends it ("NUMBER WPARAM LPARAM" for a
// plain one, "NUMBER WPARAM text" for one the link delivered), and as a controller answers
// XCM_COMMAND by passing the text back with XCM_SEND_TEXT when passOn is set.
class test_client final {
public:
    test_client() {
        registerOwnedWindowClass("DriverTestClient", &test_client::procedure);
        m_window = createOwnedWindow("DriverTestClient", "", HWND_MESSAGE, this);
    }
    ~test_client() { close(); }
    test_client(const test_client&) = delete;
    test_client& operator=(const test_client&) = delete;

    HWND window() const { return m_window; }
    WPARAM word() const { return reinterpret_cast<WPARAM>(m_window) & 0xFFFF; }
    void close() {
        if (m_window != nullptr) DestroyWindow(m_window);
        m_window = nullptr;
    }
    texts take() { return std::exchange(heard, {}); }

    // Sends text over the link and returns the driver's answer.
    int sendText(HWND driver, UINT message, WPARAM word, std::string text) {
        return linkSend(m_window, driver, message, word, text.data(), 0, kLinkText);
    }
    // Asks for a slot over the link into a zeroed block of blockSize bytes.
    std::string read(HWND driver, UINT message, WPARAM index, size_t blockSize, int* answer) {
        std::vector<char> block(kLinkBlockSize + 1, 'X');
        std::memset(block.data(), 0, blockSize);
        std::vector<char> reply(kLinkBlockSize + 1, 0);
        *answer = linkSend(m_window, driver, message, index, block.data(), blockSize, reply.data(),
                           blockSize);
        return std::string(reply.data(), strnlen(reply.data(), blockSize));
    }

    texts heard;
    bool passOn = false;
    HWND driverSeen = nullptr;

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (keepWindowOwner(window, message, lParam)) return 0;
        auto* self = windowOwner<test_client>(window);
        if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
        if (message < WM_USER) return DefWindowProcA(window, message, wParam, lParam);
        const char* text = reinterpret_cast<const char*>(lParam);
        const bool linked = linkBlockSize(text).has_value();
        self->heard.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " +
                              (linked ? std::string(text) : std::to_string(lParam)));
        if (message == DRVM_DRIVER_IS || message == XCM_DRIVER_IS) {
            self->driverSeen = reinterpret_cast<HWND>(wParam);
        }
        if (message == XCM_COMMAND && self->passOn && self->driverSeen != nullptr) {
            self->sendText(self->driverSeen, XCM_SEND_TEXT, 0, text);
        }
        return 1;
    }

    HWND m_window = nullptr;
};

std::string plain(UINT message, WPARAM wParam, LPARAM lParam) {
    return std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam);
}
std::string linked(UINT message, WPARAM wParam, const std::string& text) {
    return std::to_string(message) + " " + std::to_string(wParam) + " " + text;
}

// The facility's files, written before the facility reads them.
struct driver_folder {
    driver_folder() {
        folder.write("instances.xml", kInstances);
        folder.write("dev_051.ini", "[Database]\n");
        folder.write("dev_052.ini", "[Database]\n");
        folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=4\n");
    }
    test_folder folder;
};

class DriverWindow : public ::testing::Test, protected driver_folder {
protected:
    // Attaches client to infodriver 51 by its handle.
    void attach(test_client& client, UINT message = DRVM_ATTACH) {
        ASSERT_EQ(SendMessageA(info.window(), message, client.word(), 51), 1);
        client.take();
    }
    void attachController(test_client& client, driver_window& driver) {
        ASSERT_EQ(SendMessageA(driver.window(), XCM_ATTACH, client.word(), driver.device()), 1);
        client.take();
    }

    facility devices{folder.path().string()};
    driver_window info{devices, driver_kind::infodriver, 51, kWorkstation};
    driver_window other{devices, driver_kind::infodriver, 52, kWorkstation};
    driver_window router{devices, driver_kind::router, 12, kWorkstation};
};

TEST_F(DriverWindow, OnlyTheDevicesDriverAnswersAnAttach) {
    test_client client;
    // By broadcast: the one driver of device 52 answers during the call.
    SendMessageA(HWND_BROADCAST, DRVM_ATTACH_IF, client.word(), 52);
    EXPECT_EQ(client.take(),
              texts{plain(DRVM_DRIVER_IS, reinterpret_cast<WPARAM>(other.window()), 0)});
    EXPECT_EQ(other.clientCount(), 1u);
    // By handle, for another device: nothing.
    EXPECT_EQ(SendMessageA(info.window(), DRVM_ATTACH, client.word(), 52), 0);
    EXPECT_EQ(SendMessageA(router.window(), DRVM_ATTACH, client.word(), 12), 0);
    EXPECT_TRUE(client.take().empty());
    EXPECT_EQ(info.clientCount(), 0u);

    SendMessageA(HWND_BROADCAST, XCM_ATTACH_IF, client.word(), 12);
    EXPECT_EQ(client.take(),
              texts{plain(XCM_DRIVER_IS, reinterpret_cast<WPARAM>(router.window()), 0)});
    EXPECT_TRUE(router.hasController());

    // The windows are found by their class and title.
    EXPECT_EQ(FindWindowA(kInfodriverWindowClass, infodriverWindowTitle(51).c_str()),
              info.window());
    EXPECT_EQ(FindWindowA(kRouterDriverWindowClass, routerDriverWindowTitle(12).c_str()),
              router.window());
}

TEST_F(DriverWindow, AnswersItsLimitsAndRedundancy) {
    driver_limits limits;
    limits.maxSlots = 300;
    const driver_window configured(devices, driver_kind::infodriver, 52, kWorkstation, limits);
    const struct {
        UINT message;
        LRESULT expected;
    } cases[] = {
        {VEKM_GET_MAX_DEVICES, 0x7FFFFFFF}, {VEKM_GET_MAX_SLOTS, 300},
        {VEKM_GET_MAX_SOURCES, 0x7FFFFFFF}, {VEKM_GET_DB_COUNT, 10},
        {DRVM_GET_REDUNDANCY, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(SendMessageA(configured.window(), c.message, 0, 0), c.expected);
    }
}

TEST_F(DriverWindow, SlotsAreWrittenAndReadOverTheLink) {
    test_client client;
    EXPECT_EQ(client.sendText(info.window(), DRVM_WRITE_SLOT, 3 | kSlotWriteFlag, "it's on"), 1);
    EXPECT_EQ(devices.slot(51, 3), "it's on");
    int answer = 0;
    EXPECT_EQ(client.read(info.window(), DRVM_READ_SLOT, 3, kSlotBlockBytes, &answer), "it's on");
    EXPECT_EQ(answer, 1);

    // The answer never runs past the 300-byte block.
    devices.changeSlot(51, 4, std::string(400, 'a'));
    EXPECT_EQ(client.read(info.window(), DRVM_READ_SLOT, 4, kSlotBlockBytes, &answer),
              std::string(299, 'a'));
    EXPECT_EQ(client.read(info.window(), XCM_READ_SLOT, 4, kControlReadBytes, &answer),
              std::string(400, 'a'));

    devices.route(12, 3, 2);
    EXPECT_EQ(client.read(router.window(), XCM_READ_SLOT, 2, kControlReadBytes, &answer), "3");
}

TEST_F(DriverWindow, SlotChangesReachEveryAttachedClient) {
    test_client first, second, stranger;
    attach(first);
    attach(second, DRVM_ATTACH_IF);
    devices.changeSlot(51, 2, "from the device");
    EXPECT_TRUE(devices.writeSlot(51, 9, "from a panel"));
    for (test_client* client : {&first, &second}) {
        EXPECT_EQ(client->take(), (texts{linked(DRVM_SLOT_CHANGED, 2, "from the device"),
                                         linked(DRVM_SLOT_CHANGED, 9, "from a panel")}));
    }
    EXPECT_TRUE(stranger.take().empty());
    devices.changeSlot(52, 2, "another device");
    EXPECT_TRUE(first.take().empty());

    // A client that has gone is forgotten after its detach, or when a send to it fails.
    first.close();
    SendMessageA(info.window(), DRVM_DETACH, 0, 51);
    pumpPendingMessages();
    EXPECT_EQ(info.clientCount(), 1u);
    second.close();
    devices.changeSlot(51, 2, "nobody");
    EXPECT_EQ(info.clientCount(), 0u);
}

TEST_F(DriverWindow, ChangingOverReachesEveryClientAndTheController) {
    test_client first, second, controller;
    attach(first);
    attach(second);
    attachController(controller, info);
    info.setRedundancy(1);
    info.setRedundancy(1);  // no change, nothing sent
    EXPECT_EQ(SendMessageA(info.window(), DRVM_GET_REDUNDANCY, 0, 0), 1);
    info.setRedundancy(2);
    for (test_client* client : {&first, &second, &controller}) {
        EXPECT_EQ(client->take(), (texts{plain(DRVM_GO_RXONLY, 0, 0), plain(DRVM_GO_TXRX, 0, 0)}));
    }
}

TEST_F(DriverWindow, AControllerDecidesWhatOtherStationsWrite) {
    test_client controller, client;
    attach(client);
    attachController(controller, info);

    // Swallowed: held back and handed to the controller, a quote inside doubled.
    EXPECT_TRUE(devices.writeSlot(51, 4, "it's"));
    EXPECT_EQ(client.sendText(info.window(), DRVM_WRITE_SLOT, 5, "panel"), 1);
    EXPECT_EQ(devices.slot(51, 4), "");
    EXPECT_EQ(devices.slot(51, 5), "");
    EXPECT_EQ(controller.take(), (texts{linked(XCM_COMMAND, 51, "IW 51 'it''s' 4 7"),
                                        linked(XCM_COMMAND, 51, "IW 51 'panel' 5 7")}));
    EXPECT_TRUE(client.take().empty());

    // Let through: the controller's XCM_SEND_TEXT applies it, and everyone hears of it.
    controller.passOn = true;
    EXPECT_TRUE(devices.writeSlot(51, 4, "it's"));
    EXPECT_EQ(devices.slot(51, 4), "it's");
    EXPECT_EQ(controller.take(), (texts{linked(XCM_COMMAND, 51, "IW 51 'it''s' 4 7"),
                                        linked(XCM_INFO_REVERTIVE, 51, "4,it's")}));
    EXPECT_EQ(client.take(), texts{linked(DRVM_SLOT_CHANGED, 4, "it's")});

    // A second controller is refused while the first lives.
    test_client rival;
    EXPECT_EQ(SendMessageA(info.window(), XCM_ATTACH, rival.word(), 51), 0);
    EXPECT_TRUE(rival.take().empty());

    // Detached, writes are applied again; a controller that has gone holds nothing back.
    EXPECT_EQ(SendMessageA(info.window(), XCM_DETACH, 0, 51), 1);
    EXPECT_TRUE(devices.writeSlot(51, 6, "free"));
    EXPECT_EQ(devices.slot(51, 6), "free");
    attachController(rival, info);
    rival.close();
    EXPECT_TRUE(devices.writeSlot(51, 7, "not lost"));
    EXPECT_EQ(devices.slot(51, 7), "not lost");
    EXPECT_FALSE(info.hasController());
}

TEST_F(DriverWindow, RouterRevertivesAndCommandsOfItsController) {
    test_client controller;
    attachController(controller, router);
    devices.route(12, 3, 2);
    EXPECT_EQ(controller.take(), texts{plain(XCM_ROUTE_REVERTIVE_A, 12, 0x00030002)});
    EXPECT_EQ(controller.sendText(router.window(), XCM_SEND_TEXT, 0, "RC 12 4 1"), 1);
    EXPECT_EQ(devices.routedSource(12, 1), 4);
    EXPECT_EQ(controller.take(), texts{plain(XCM_ROUTE_REVERTIVE_A, 12, 0x00040001)});
    // A route is not a slot write: never held.
    devices.route(12, 1, 1);
    EXPECT_EQ(devices.routedSource(12, 1), 1);
}

TEST_F(DriverWindow, DriversGoTellingTheirClients) {
    test_client client, controller;
    auto temporary = std::make_unique<driver_window>(devices, driver_kind::infodriver, 52, 1);
    ASSERT_EQ(SendMessageA(temporary->window(), DRVM_ATTACH, client.word(), 52), 1);
    ASSERT_EQ(SendMessageA(temporary->window(), XCM_ATTACH, controller.word(), 52), 1);
    client.take();
    controller.take();
    const HWND window = temporary->window();
    temporary.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(client.take(), texts{plain(VEKM_SERVER_GONE, 0, 0)});
    EXPECT_EQ(controller.take(), texts{plain(VEKM_SERVER_GONE, 0, 0)});
    EXPECT_EQ(devices.controller(52), nullptr);
}

// Sends a raw link message with a block of exactly the given bytes.
void sendRaw(HWND from, HWND driver, UINT message, WPARAM word, const std::string& bytes) {
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(message) << 16 | (word & 0xFFFF),
                        static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    SendMessageA(driver, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                 reinterpret_cast<LPARAM>(&data));
}

TEST_F(DriverWindow, BadInputIsDroppedWithOneDebugLine) {
    test_client client;
    const HWND to = info.window();
    const struct {
        const char* what;
        std::function<void()> send;
    } cases[] = {
        {"a text in a plain message",
         [&] {
             char text[] = "plain";
             EXPECT_EQ(SendMessageA(to, DRVM_WRITE_SLOT, 1, reinterpret_cast<LPARAM>(text)), 0);
         }},
        {"a number block",
         [&] {
             EXPECT_EQ(linkSend(client.window(), to, DRVM_WRITE_SLOT, 1, linkNumber(7), 0, 0), 0);
         }},
        {"a text that does not end in its block",
         [&] { sendRaw(client.window(), to, DRVM_WRITE_SLOT, 1, std::string(300, 'x')); }},
        {"slot 0", [&] { EXPECT_EQ(client.sendText(to, DRVM_WRITE_SLOT, 0, "x"), 0); }},
        {"a read of slot 0",
         [&] {
             int answer = 1;
             EXPECT_EQ(client.read(to, DRVM_READ_SLOT, 0, kSlotBlockBytes, &answer), "");
         }},
        {"an empty read block", [&] { sendRaw(client.window(), to, XCM_READ_SLOT, 1, ""); }},
        {"a link message that is no request",
         [&] { EXPECT_EQ(client.sendText(to, VEKM_INFO_WRITE, 51, "IW 51 'x' 1 0"), 0); }},
        {"a slot write to a router",
         [&] { EXPECT_EQ(client.sendText(router.window(), DRVM_WRITE_SLOT, 1, "x"), 0); }},
        {"another device",
         [&] { EXPECT_EQ(client.sendText(to, XCM_SEND_TEXT, 0, "IW 52 'x' 1 0"), 0); }},
        {"too few words",
         [&] { EXPECT_EQ(client.sendText(to, XCM_SEND_TEXT, 0, "IW 51 'x' 1"), 0); }},
        {"an open quote",
         [&] { EXPECT_EQ(client.sendText(to, XCM_SEND_TEXT, 0, "IW 51 'x 1 0"), 0); }},
        {"no index",
         [&] { EXPECT_EQ(client.sendText(to, XCM_SEND_TEXT, 0, "IW 51 'x' one 0"), 0); }},
        {"a route at an infodriver",
         [&] { EXPECT_EQ(client.sendText(to, XCM_SEND_TEXT, 0, "RC 51 1 1"), 0); }},
        {"a route out of range",
         [&] { EXPECT_EQ(client.sendText(router.window(), XCM_SEND_TEXT, 0, "RC 12 -1 1"), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        debug_capture capture;
        c.send();
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].rfind("driver_window: ", 0), 0u) << capture.lines()[0];
    }
    EXPECT_EQ(devices.slot(51, 1), "");
    EXPECT_EQ(devices.slot(12, 1), "");
}

TEST_F(DriverWindow, TheLocatorsFindTheDriverWindows) {
    const scoped_env libraries("ORVO_LIBRARY_PATH", ORVO_LOCATOR_FOLDER);
    const struct {
        const char* library;
        const char* entry;
        int device;
        HWND expected;
    } cases[] = {
        {"drvLocator.dll", "infoHwnd", 51, info.window()},
        {"drvLocator.dll", "infoHwnd", 12, nullptr},  // a router is no infodriver
        {"drvLocator.dll", "infoHwnd", 99, nullptr},
        {"rtrLocator.dll", "mxdHwnd", 12, router.window()},
        {"rtrLocator.dll", "mxdHwnd", 51, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.device));
        const HMODULE library = LoadLibraryA(c.library);
        ASSERT_NE(library, nullptr);
        const auto locate = reinterpret_cast<HWND (*)(int)>(GetProcAddress(library, c.entry));
        ASSERT_NE(locate, nullptr);
        EXPECT_EQ(locate(c.device), c.expected);
        FreeLibrary(library);
    }
}

}  // namespace
