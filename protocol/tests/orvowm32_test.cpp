#include "protocol/orvowm32.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "protocol/vek_messages.h"

namespace {

constexpr UINT kEcho = WM_USER + 1;     // answers 0x10042 and writes "pong" into the block
constexpr UINT kRecord = WM_USER + 2;   // answers 7, records the text
constexpr UINT kSilence = WM_USER + 3;  // answered by a window that never replies

struct delivered {
    UINT message;
    WPARAM wParam;
    std::string text;  // up to the first zero byte
    LPARAM number;     // lParam as it came
    std::optional<size_t> blockSize;
};

// What arrived, as the window procedures of both kinds of window saw it.
struct link_log {
    std::vector<delivered> linked;    // through linkReceive
    std::vector<COPYDATASTRUCT> raw;  // WM_COPYDATA at the silent window
    std::vector<std::vector<unsigned char>> rawBlocks;
    std::vector<WPARAM> rawSenders;
};
link_log* g_log = nullptr;

LRESULT linkedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
    if (message == kEcho || message == kRecord) {
        const char* text = reinterpret_cast<const char*>(lParam);
        const std::optional<size_t> size = linkBlockSize(text);
        g_log->linked.push_back({message, wParam, size ? std::string(text) : "", lParam, size});
        if (message == kEcho) {
            std::strcpy(reinterpret_cast<char*>(lParam), "pong");
            return 0x10042;
        }
        return 7;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Takes every link message and never replies.
LRESULT silentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_log->raw.push_back(*copyData);
        const auto* bytes = static_cast<const unsigned char*>(copyData->lpData);
        g_log->rawBlocks.emplace_back(bytes, bytes + copyData->cbData);
        g_log->rawSenders.push_back(wParam);
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class Orvowm32 : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &m_log;
        registerClass("Orvowm32Linked", linkedProcedure);
        registerClass("Orvowm32Silent", silentProcedure);
        m_sender = create("Orvowm32Linked");
        m_receiver = create("Orvowm32Linked");
        m_silent = create("Orvowm32Silent");
    }
    void TearDown() override {
        DestroyWindow(m_sender);
        DestroyWindow(m_receiver);
        DestroyWindow(m_silent);
        UnregisterClassA("Orvowm32Linked", nullptr);
        UnregisterClassA("Orvowm32Silent", nullptr);
        g_log = nullptr;
    }
    static void registerClass(const char* name, WNDPROC procedure) {
        ASSERT_NE(registerOwnedWindowClass(name, procedure), 0);
    }
    static HWND create(const char* className) {
        return createOwnedWindow(className, "", HWND_MESSAGE, nullptr);
    }

    link_log m_log;
    HWND m_sender = nullptr;
    HWND m_receiver = nullptr;
    HWND m_silent = nullptr;
};

TEST_F(Orvowm32, TextTravelsAsAZeroFilledBlockWithMessageAndWordInDwData) {
    char text[kLinkBlockSize] = "IW 998 'PX a' 5 12";
    EXPECT_EQ(linkSend(m_sender, m_silent, VEKM_INFO_WRITE, 0x12345, text, 0, kLinkText), 0);
    ASSERT_EQ(m_log.raw.size(), 1u);
    EXPECT_EQ(m_log.raw[0].dwData, (ULONG_PTR{VEKM_INFO_WRITE} << 16) | 0x2345);
    EXPECT_EQ(m_log.raw[0].cbData, kLinkBlockSize);
    EXPECT_EQ(m_log.rawSenders[0], reinterpret_cast<WPARAM>(m_sender));
    std::vector<unsigned char> expected(kLinkBlockSize, 0);
    std::memcpy(expected.data(), text, std::strlen(text));
    EXPECT_EQ(m_log.rawBlocks[0], expected);
}

TEST_F(Orvowm32, NumberTravelsAsEightLowerCaseHexDigits) {
    linkSend(m_sender, m_silent, kSilence, 1, linkNumber(0xDEADBEEF), 0, 2);
    ASSERT_EQ(m_log.raw.size(), 1u);
    EXPECT_EQ(m_log.raw[0].cbData, kLinkNumberSize);
    const std::vector<unsigned char>& block = m_log.rawBlocks[0];
    EXPECT_EQ(std::string(block.begin(), block.begin() + 9), std::string("deadbeef\0", 9));
}

TEST_F(Orvowm32, ReplyCarriesTheLowWordOfTheAnswerAndTheRewrittenBlock) {
    char text[kLinkBlockSize] = "ping";
    EXPECT_EQ(linkSend(m_sender, m_receiver, kEcho, 0xBCDE, text, kLinkBlockSize, kLinkText), 0x42);
    EXPECT_STREQ(text, "pong");
    ASSERT_EQ(m_log.linked.size(), 1u);
    EXPECT_EQ(m_log.linked[0].wParam, 0xBCDEu);
    EXPECT_EQ(m_log.linked[0].text, "ping");
    EXPECT_EQ(m_log.linked[0].blockSize, kLinkBlockSize);

    // A number is delivered as lParam and answered the same way.
    EXPECT_EQ(linkSend(m_sender, m_receiver, kRecord, 3, linkNumber(0xFEDCBA98), 0, 2), 7);
    ASSERT_EQ(m_log.linked.size(), 2u);
    EXPECT_EQ(static_cast<uint32_t>(m_log.linked[1].number), 0xFEDCBA98u);
    EXPECT_EQ(m_log.linked[1].blockSize, std::nullopt);
}

TEST_F(Orvowm32, TargetThatNeverRepliesGivesZeroAndAnEmptyText) {
    char text[kLinkBlockSize] = "ping";
    ASSERT_EQ(linkSend(m_sender, m_receiver, kEcho, 0, text, kLinkBlockSize, kLinkText), 0x42);
    std::strcpy(text, "again");
    EXPECT_EQ(linkSend(m_sender, m_silent, kSilence, 0, text, kLinkBlockSize, kLinkText), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(linkSend(m_sender, m_silent, kSilence, 0, linkNumber(5), 0, 2), 0);
}

TEST_F(Orvowm32, ReceivedTextEndsAtItsFirstZeroOrTheBlocksEnd) {
    struct block_case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const block_case cases[] = {
        {"512 bytes without a zero", std::string(kLinkBlockSize, 'x'),
         std::string(kLinkBlockSize, 'x')},
        {"short block without a zero", "abcde", "abcde"},
        {"zero inside", std::string("ab\0cd", 5), "ab"},
        {"longer than a block", std::string(700, 'y'), std::string(700, 'y')},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.linked.clear();
        std::string bytes = c.bytes;
        COPYDATASTRUCT copyData{ULONG_PTR{kRecord} << 16, static_cast<DWORD>(bytes.size()),
                                bytes.empty() ? nullptr : bytes.data()};
        SendMessageA(m_receiver, WM_COPYDATA, reinterpret_cast<WPARAM>(m_silent),
                     reinterpret_cast<LPARAM>(&copyData));
        ASSERT_EQ(m_log.linked.size(), 1u);
        EXPECT_EQ(m_log.linked[0].text, c.text);
        EXPECT_EQ(m_log.linked[0].blockSize, bytes.size());
    }
}

TEST_F(Orvowm32, WindowSystemMessagesAreNotDeliveredFromALink) {
    for (const UINT message : {WM_CREATE, WM_DESTROY, WM_COPYDATA}) {
        SCOPED_TRACE(message);
        m_log.raw.clear();
        debug_capture capture;
        std::string bytes(kLinkBlockSize, 'x');
        COPYDATASTRUCT copyData{ULONG_PTR{message} << 16, kLinkBlockSize, bytes.data()};
        SendMessageA(m_receiver, WM_COPYDATA, reinterpret_cast<WPARAM>(m_silent),
                     reinterpret_cast<LPARAM>(&copyData));
        EXPECT_TRUE(IsWindow(m_receiver));
        ASSERT_EQ(m_log.raw.size(), 1u);  // answered with reply value 0
        EXPECT_EQ(m_log.raw[0].dwData, ULONG_PTR{VEKM_REPLY} << 16);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
}

TEST_F(Orvowm32, PayloadThatDoesNotFitIsNotSent) {
    std::string tooLong(kLinkBlockSize, 'z');  // with its terminator one byte too many
    debug_capture capture;
    EXPECT_EQ(linkSend(m_sender, m_silent, kSilence, 0, tooLong.data(), 0, kLinkText), 0);
    const std::vector<unsigned char> record(kLinkBlockSize + 1, 1);
    EXPECT_EQ(linkSend(m_sender, m_silent, kSilence, 0, record.data(), record.size(), nullptr, 0),
              0);
    EXPECT_TRUE(m_log.raw.empty());
    EXPECT_EQ(capture.lines().size(), 2u);
    std::string longest(kLinkBlockSize - 1, 'z');
    EXPECT_EQ(linkSend(m_sender, m_silent, kSilence, 0, longest.data(), 0, kLinkText), 0);
    EXPECT_EQ(m_log.raw.size(), 1u);
}

TEST_F(Orvowm32, RecordWithZeroBytesArrivesIntact) {
    const unsigned char record[6] = {100, 0x80, 0, 16, 0, 16};
    linkSend(m_sender, m_silent, VEKM_REGISTER_RANGE, 0, record, sizeof record, nullptr, 0);
    ASSERT_EQ(m_log.rawBlocks.size(), 1u);
    EXPECT_EQ(m_log.raw[0].cbData, kLinkBlockSize);
    EXPECT_EQ(
        std::vector<unsigned char>(m_log.rawBlocks[0].begin(), m_log.rawBlocks[0].begin() + 6),
        std::vector<unsigned char>(record, record + 6));
}

}  // namespace
