#include "host/web/web_front_end.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "host/panel/operator_actions.h"
#include "host/panel/panel_host.h"
#include "host/web/tests/web_test_client.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/host_clock.h"
#include "platform/win32/work_queue.h"
#include "testing/test_folder.h"

namespace {

class WebFrontEnd : public ::testing::Test {
protected:
    WebFrontEnd() : WebFrontEnd("<instance id='rtr' type='router' device='12'/>") {}

    explicit WebFrontEnd(const std::string& instances,
                         size_t outboxBytes = web_server::kOutboxBytes) {
        folder.write("config/instances.xml", "<instances>" + instances + "</instances>");
        folder.write("config/dev_012.ini", "[Database]\nDatabaseSize_0=8\nDatabaseSize_1=8\n");
        folder.write("panels/probe/p1.orvo_ui",
                     "<panel><control id='hold' class='button' press_release='true'/>"
                     "<control id='label' class='label'/></panel>");
        folder.write("panels/main.orvo_ui",
                     "<panel description='The main one'>"
                     "<control id='go' class='button'/>"
                     "<control id='probe' class='component' library='orvo_host_test_component'>"
                     "<param name='send' value=\"PS '1' 'probe/p1.orvo_ui'\"/>"
                     "<param name='send' value=\"RR 12 1 1\"/></control>"
                     "<wire from='go' event='button' send='probe' "
                     "text=\"send=TP 'text=went' '1' 'label'\"/>"
                     "</panel>");
        folder.write("panels/broken.orvo_ui", "<panel><control/></panel>");
        devices = std::make_unique<facility>((folder.path() / "config").string());
        host = std::make_unique<panel_host>(
            *devices, clock, panel_root(folder.path() / "panels"),
            component_path({std::filesystem::path(ORVO_HOST_TEST_COMPONENT).parent_path()}));
        EXPECT_TRUE(host->showMainPanel("main.orvo_ui"));
        host->settle();
        web_server::settings settings;
        settings.pageFolder = ORVO_WEB_STATIC;
        settings.panelRoot = folder.path() / "panels";
        settings.outboxBytes = outboxBytes;
        front = std::make_unique<web_front_end>(*host, *devices, clock, settings);
        const result<void> started = front->start();
        EXPECT_TRUE(started.ok()) << started.error();
    }

    // Runs the host thread's loop, as orvo-host does, while page does its part on a thread of
    // its own.
    void run(const std::function<void(web_test_client&)>& page) {
        std::atomic<bool> done = false;
        std::thread client([&] {
            try {
                web_test_client socket(front->port(), front->token());
                page(socket);
            } catch (const std::exception& failure) {
                ADD_FAILURE() << failure.what();
            }
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < deadline) pump();
        client.join();
        // What the server heard last (a page that closed) reaches the host too.
        for (int i = 0; i < 20; ++i) pump();
    }

    void pump() {
        host->settle();
        front->serve();
        host->queue().waitFor(std::chrono::milliseconds(5));
    }

    // Shows a panel of one keyboard, whose text each entry changes.
    void showEntryPanel() {
        folder.write("panels/entry.orvo_ui",
                     "<panel><control id='entry' class='keyboard'/></panel>");
        ASSERT_TRUE(host->showMainPanel("entry.orvo_ui"));
        host->settle();
    }

    // Serves until page has read the whole picture.
    void welcome(web_test_client& page) {
        std::atomic<bool> welcomed = false;
        std::thread reader([&] {
            page.readUntil(R"("t":"full")");
            welcomed = true;
        });
        while (!welcomed) pump();
        reader.join();
    }

    // A change of the host's own: an entry on the keyboard, then the host's loop round.
    void enter(const std::string& text) {
        EXPECT_TRUE(operator_actions(*host, *devices).type("entry", text).ok());
        host->settle();
        front->serve();
    }

    // Waits (briefly) until the server has filed count messages of client.
    bool filed(uint64_t client, size_t count) {
        for (int i = 0; i < 2000 && front->waiting(client) < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return front->waiting(client) == count;
    }

    test_folder folder;
    host_clock clock{host_clock::kind::virtual_time};
    std::unique_ptr<facility> devices;
    std::unique_ptr<panel_host> host;
    std::unique_ptr<web_front_end> front;
};

TEST_F(WebFrontEnd, APageGetsTheDevicesThePanelFilesAndThePictureThenEveryChange) {
    run([](web_test_client& page) {
        const std::string hello = page.read();
        EXPECT_EQ(
            hello.find(
                R"({"t":"hello","devices":[{"name":"rtr","device":12,)"
                R"("type":"router","kind":"router","alt":"","sources":8,"dests":8,"slots":8}])"),
            0u)
            << hello;
        // No workstation is set in this test's environment.
        EXPECT_TRUE(hello.ends_with(R"(,"workstation":{"number":0,"name":""}})")) << hello;
        EXPECT_EQ(page.read(),
                  R"({"t":"gallery","main":"main.orvo_ui","panels":[)"
                  R"({"file":"broken.orvo_ui","ok":false,"description":"a control has no id"},)"
                  R"({"file":"main.orvo_ui","ok":true,"description":"The main one"},)"
                  R"({"file":"probe/p1.orvo_ui","ok":true,"description":""}]})");
        EXPECT_EQ(page.read().find(R"({"t":"full","panels":[)"), 0u);
        page.send(R"({"op":"press","path":"go","id":1})");
        const std::string update = page.read();
        EXPECT_NE(update.find(R"("id":"label","k":"label")"), std::string::npos) << update;
        EXPECT_NE(update.find(R"("p":{"text":"went"})"), std::string::npos) << update;
        // The answer comes after the update it caused.
        EXPECT_EQ(page.read(), R"({"t":"result","re":1,"ok":true,"text":""})");
        page.send(R"({"op":"route","device":12,"source":3,"dest":1,"id":2})");
        EXPECT_EQ(page.readUntil("result"), R"({"t":"result","re":2,"ok":true,"text":""})");
        page.send(R"({"op":"query","device":12,"kind":"dest","index":1,"id":3})");
        EXPECT_EQ(page.readUntil("result"),
                  R"({"t":"result","re":3,"ok":true,"text":"destination 1: source 3"})");
    });
    EXPECT_EQ(devices->routedSource(12, 1), 3);
}

// One instance of each kind the facility knows, and a composite, which has no device.
class WebFrontEndDevices : public WebFrontEnd {
protected:
    WebFrontEndDevices()
        : WebFrontEnd(
              "<instance id='rtr' type='router' device='12'/>"
              "<instance id='lock' type='infodriver' device='14'/>"
              "<instance id='state' type='driver_status' device='40'/>"
              "<instance id='net' type='network_link' device='60'/>"
              "<instance id='follow' type='composite' composite='yes'/>") {}
};

TEST_F(WebFrontEndDevices, EachDeviceOfTheHelloCarriesItsKindButAnInstanceWithoutADevice) {
    run([](web_test_client& page) {
        const std::string hello = page.read();
        // Without a dev_NNN.ini a device has no databases, and every slot.
        const std::string devices =
            R"({"t":"hello","devices":[)"
            R"({"name":"rtr","device":12,"type":"router","kind":"router",)"
            R"("alt":"","sources":8,"dests":8,"slots":8},)"
            R"({"name":"lock","device":14,"type":"infodriver","kind":"infodriver",)"
            R"("alt":"","sources":0,"dests":0,"slots":65536},)"
            R"({"name":"state","device":40,"type":"driver_status","kind":"status",)"
            R"("alt":"","sources":0,"dests":0,"slots":65536},)"
            R"({"name":"net","device":60,"type":"network_link","kind":"link",)"
            R"("alt":"","sources":0,"dests":0,"slots":65536},)"
            R"({"name":"follow","device":0,"type":"composite",)"
            R"("alt":"","sources":0,"dests":0,"slots":0}])";
        EXPECT_EQ(hello.find(devices), 0u) << hello;
    });
}

TEST_F(WebFrontEnd, TheHeaderIsToldWhileADeviceIsOutOfSync) {
    devices->setInSync(12, false);
    run([this](web_test_client& page) {
        EXPECT_NE(page.read().find(R"(}],"resyncing":true,)"), std::string::npos);
        // Back in sync between two rounds: the next publish says so, once.
        host->queue().post([this] { devices->setInSync(12, true); });
        EXPECT_EQ(page.readUntil(R"("t":"sync")"), R"({"t":"sync","resyncing":false})");
        page.send(R"({"op":"press","path":"go","id":1})");
        EXPECT_EQ(page.readUntil("result"), R"({"t":"result","re":1,"ok":true,"text":""})");
    });
}

TEST_F(WebFrontEnd, ABurstOfPressesInOneWriteIsPerformedToTheLast) {
    run([](web_test_client& page) {
        page.readUntil(R"("t":"full")");
        std::vector<std::string> presses(20000, R"({"op":"press","path":"go"})");
        presses.back() = R"({"op":"press","path":"go","id":1})";
        page.sendAll(presses);
        EXPECT_EQ(page.readUntil("result"), R"({"t":"result","re":1,"ok":true,"text":""})");
    });
}

TEST_F(WebFrontEnd, AFloodingPageDelaysAnotherPagesPressByOneRoundAtMost) {
    // Clients are numbered as they open: the flood is page 1.
    web_test_client flood(front->port(), front->token());
    web_test_client presser(front->port(), front->token());
    std::atomic<bool> welcomed = false;
    std::thread reader([&] {
        flood.readUntil(R"("t":"full")");
        presser.readUntil(R"("t":"full")");
        welcomed = true;
    });
    while (!welcomed) pump();
    reader.join();
    const auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };

    std::vector<std::string> galleries;
    for (int id = 1; id <= 3000; ++id) {
        galleries.push_back(R"({"op":"gallery","id":)" + std::to_string(id) + "}");
    }
    flood.sendAll(galleries);
    // The server stops reading the flood once its inbox is full; the rest waits in the socket.
    ASSERT_TRUE(waitUntil([&] { return front->waiting(1) == web_front_end::kMaxWaitingMessages; }));
    presser.send(R"({"op":"press","path":"go","id":7})");
    ASSERT_TRUE(waitUntil([&] { return front->waiting(2) == 1; }));
    host->settle();
    front->serve();
    // Answered in that one round, while the flood got only its share of it.
    EXPECT_EQ(presser.readUntil("result"), R"({"t":"result","re":7,"ok":true,"text":""})");
    EXPECT_EQ(front->waiting(2), 0u);
    EXPECT_LE(front->waiting(1), web_front_end::kMaxWaitingMessages);
    for (int round = 1; round <= 3; ++round) {
        for (size_t i = 0; i < web_front_end::kMessagesPerRound; ++i) {
            flood.readUntil(R"("t":"gallery")");
            EXPECT_EQ(flood.readUntil("result").find(R"({"t":"result","re":)"), 0u);
        }
        SCOPED_TRACE(round);
        // Read again once the round took from it, and full again at once.
        EXPECT_TRUE(
            waitUntil([&] { return front->waiting(1) == web_front_end::kMaxWaitingMessages; }));
        host->settle();
        front->serve();
    }
}

TEST_F(WebFrontEnd, APressReleaseButtonIsLetGoWhenThePageGoesAway) {
    run([](web_test_client& page) {
        page.readUntil(R"("t":"full")");
        page.send(R"({"op":"up","path":"probe/hold","id":1})");
        EXPECT_EQ(page.readUntil("result"),
                  R"({"t":"result","re":1,"ok":false,"text":"probe/hold is not held down"})");
        page.send(R"({"op":"down","path":"probe/hold","id":2})");
        EXPECT_EQ(page.readUntil("result"), R"({"t":"result","re":2,"ok":true,"text":""})");
        page.close();
    });
    const action_result log = operator_actions(*host, *devices).get("probe", "log");
    ASSERT_TRUE(log.ok()) << log.error();
    EXPECT_NE(log.value().find("button:1|hold|button||pressed\nbutton:1|hold|button||released"),
              std::string::npos)
        << log.value();
    EXPECT_EQ(log.value().find("released\nbutton:1|hold|button||released"), std::string::npos);
}

TEST_F(WebFrontEnd, AMalformedMessageIsAnsweredAndAPressOfAControlGoneIsIgnored) {
    debug_capture capture;
    run([](web_test_client& page) {
        page.readUntil(R"("t":"full")");
        page.send("press go");
        EXPECT_EQ(page.readUntil(R"("t":"error")"),
                  R"({"t":"error","text":"the message is no JSON object"})");
        page.send(R"({"op":"press","path":"gone"})");
        page.send(R"({"op":"press","path":"probe/nothing","id":5})");
        EXPECT_EQ(page.readUntil("result"),
                  R"({"t":"result","re":5,"ok":false,"text":"no control probe/nothing"})");
        page.send(R"({"op":"log","on":true,"id":6})");
        page.readUntil("result");
        page.send(R"({"op":"press","path":"go"})");
        EXPECT_EQ(page.readUntil(R"("t":"commands")"),
                  R"({"t":"commands","lines":["TP 'text=went' '1' 'label'"]})");
    });
    int malformed = 0;
    for (const std::string& line : capture.lines()) {
        if (line.find("web_front_end: page") != std::string::npos) {
            EXPECT_EQ(line.substr(line.find("sent")),
                      "sent a malformed message: the message is no JSON object");
            ++malformed;
        }
        EXPECT_EQ(line.find("gone"), std::string::npos) << line;
    }
    EXPECT_EQ(malformed, 1);
}

TEST_F(WebFrontEnd, TheHostsOwnChangesGoOutOnceAFrameAndWhatAPageAsksForAtOnce) {
    showEntryPanel();
    web_test_client page(front->port(), front->token());
    welcome(page);
    // After a quiet spell a change goes at once.
    clock.advanceTo(1000);
    enter("one");
    EXPECT_NE(page.read().find(R"("text":"one")"), std::string::npos);
    EXPECT_EQ(front->nextPublishDue(), std::nullopt);
    // Those within its frame wait for the frame's end, and go as one update with the last.
    enter("two");
    clock.advanceTo(1010);
    enter("three");
    EXPECT_EQ(front->nextPublishDue(), 1000 + web_front_end::kPublishIntervalMs);
    clock.advanceTo(1000 + web_front_end::kPublishIntervalMs);
    host->settle();
    front->serve();
    EXPECT_EQ(front->nextPublishDue(), std::nullopt);
    const std::string update = page.read();
    EXPECT_NE(update.find(R"("text":"three")"), std::string::npos) << update;
    EXPECT_EQ(update.find(R"("two")"), std::string::npos) << update;
    // A page's press goes at once, with the change that was waiting for its frame.
    enter("four");
    page.send(R"({"op":"press","path":"go","id":1})");
    ASSERT_TRUE(filed(1, 1));
    host->settle();
    front->serve();
    EXPECT_NE(page.read().find(R"("text":"four")"), std::string::npos);
    EXPECT_EQ(page.read(), R"({"t":"result","re":1,"ok":false,"text":"no control go"})");
}

TEST_F(WebFrontEnd, APageThatHidesTheDebugPaneGetsNoDebugLinesAndTheRecentOnesWhenItShowsIt) {
    run([](web_test_client& page) {
        page.readUntil(R"("t":"full")");
        page.send(R"({"op":"debug","on":false,"id":1})");
        EXPECT_EQ(page.readUntil("result"), R"({"t":"result","re":1,"ok":true,"text":""})");
        debugLine("web_front_end_test: while hidden");
        page.send(R"({"op":"gallery","id":2})");
        for (std::string message = page.read(); !message.starts_with(R"({"t":"result")");
             message = page.read()) {
            EXPECT_EQ(message.find(R"("t":"debug")"), std::string::npos) << message;
        }
        // Shown again, the page gets the recent lines once, then each new one.
        page.send(R"({"op":"debug","on":true,"id":3})");
        EXPECT_EQ(page.read(), R"({"t":"result","re":3,"ok":true,"text":""})");
        EXPECT_EQ(page.read(), R"({"t":"debug","lines":["web_front_end_test: while hidden"]})");
        debugLine("web_front_end_test: shown");
        EXPECT_EQ(page.readUntil(R"("t":"debug")"),
                  R"({"t":"debug","lines":["web_front_end_test: shown"]})");
    });
}

// An outbox small enough that a page which stops reading overflows it soon.
class WebFrontEndSmallOutbox : public WebFrontEnd {
protected:
    WebFrontEndSmallOutbox()
        : WebFrontEnd("<instance id='rtr' type='router' device='12'/>", 16 << 10) {}
};

TEST_F(WebFrontEndSmallOutbox, APageThatLagsEndsOnTheLastState) {
    showEntryPanel();
    web_test_client page(front->port(), front->token());
    welcome(page);
    // The page reads nothing meanwhile: far more than its socket and its outbox hold.
    constexpr int kEntries = 1000;
    const std::string filler(8000, 'x');
    for (int i = 1; i <= kEntries; ++i) {
        clock.advanceTo(clock.now() + web_front_end::kPublishIntervalMs);
        enter(i == kEntries ? "entry " + std::to_string(i) : filler + std::to_string(i));
    }
    const std::string last = R"("text":"entry )" + std::to_string(kEntries) + '"';
    std::atomic<bool> caughtUp = false;
    bool resent = false;
    std::thread reader([&] {
        try {
            while (!caughtUp) {
                const std::string message = page.read();
                if (message.starts_with(R"({"t":"full")")) resent = true;
                caughtUp = message.find(last) != std::string::npos;
            }
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
            caughtUp = true;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!caughtUp && std::chrono::steady_clock::now() < deadline) pump();
    reader.join();
    // What it missed it got as the whole picture, once it had read what got through.
    EXPECT_TRUE(resent);
}

}  // namespace
