#include "host/web/web_message.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const char* operationName(web_operation operation) {
    switch (operation) {
        case web_operation::press:
            return "press";
        case web_operation::down:
            return "down";
        case web_operation::up:
            return "up";
        case web_operation::pick:
            return "pick";
        case web_operation::type:
            return "type";
        case web_operation::route:
            return "route";
        case web_operation::slot:
            return "slot";
        case web_operation::query:
            return "query";
        case web_operation::open:
            return "open";
        case web_operation::log:
            return "log";
        case web_operation::debug:
            return "debug";
        case web_operation::gallery:
            return "gallery";
        case web_operation::history:
            return "history";
    }
    return "?";
}

// Every field of a message in one line, so a table can say what a text must give.
std::string describe(const web_message& message) {
    std::string text = operationName(message.operation);
    if (message.id) text += " id=" + std::to_string(*message.id);
    if (!message.path.empty()) text += " path=" + message.path;
    if (!message.text.empty()) text += " text=" + message.text;
    if (!message.panel.empty()) text += " panel=" + message.panel;
    if (!message.kind.empty()) text += " kind=" + message.kind;
    for (const auto& [name, value] : {std::pair{"row", message.row},
                                      {"device", message.device},
                                      {"source", message.source},
                                      {"dest", message.dest},
                                      {"index", message.index}}) {
        if (value != 0) text += std::string(" ") + name + "=" + std::to_string(value);
    }
    if (message.on) text += " on";
    return text;
}

struct message_case {
    const char* text;
    const char* expected;  // describe() of the message, or the reason it is refused
};

constexpr message_case kGood[] = {
    {R"({"op":"press","path":"dest2/btnDest"})", "press path=dest2/btnDest"},
    {R"( { "op" : "down" , "path" : "probe/hold" , "id" : 7 } )", "down id=7 path=probe/hold"},
    {R"({"op":"up","path":"xy/2:close","id":9007199254740991})",
     "up id=9007199254740991 path=xy/2:close"},
    {R"({"op":"pick","path":"xy/sources","row":4095})", "pick path=xy/sources row=4095"},
    {R"({"op":"type","path":"k","text":"it's \"ok\" \u00e9\ud83c\udfa5"})",
     "type path=k text=it's \"ok\" \xc3\xa9\xf0\x9f\x8e\xa5"},
    {R"({"op":"type","path":"k","text":""})", "type path=k"},
    {R"({"op":"route","device":12,"source":0,"dest":4096})", "route device=12 dest=4096"},
    {R"({"op":"slot","device":14,"index":3,"text":"1"})", "slot text=1 device=14 index=3"},
    {R"({"op":"query","device":12,"kind":"dest","index":3})", "query kind=dest device=12 index=3"},
    {R"({"op":"open","panel":"xy.orvo_ui"})", "open panel=xy.orvo_ui"},
    {R"({"op":"log","on":true})", "log on"},
    {R"({"op":"log","on":false})", "log"},
    {R"({"op":"debug","on":true,"id":2})", "debug id=2 on"},
    {R"({"op":"gallery"})", "gallery"},
    {R"({"op":"history","on":true,"id":4})", "history id=4 on"},
    {R"({"op":"history","on":false})", "history"},
    {R"({"path":"a\/b","op":"press"})", "press path=a/b"},
};

TEST(WebMessage, ReadsEveryOperation) {
    for (const message_case& c : kGood) {
        SCOPED_TRACE(c.text);
        const result<web_message> parsed = parseWebMessage(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(describe(parsed.value()), c.expected);
        EXPECT_EQ(parsed.error(), "");
    }
}

constexpr message_case kBad[] = {
    {"", "the message is no JSON object"},
    {"[1]", "the message is no JSON object"},
    {"{}", "the message has no op"},
    {R"({"op":"press"})", "op press needs \"path\""},
    {R"({"op":"jump","path":"a"})", "unknown op \"jump\""},
    {R"({"op":"press","path":"a","row":1})", "\"row\" does not go with op press"},
    {R"({"op":"press","path":"a","extra":1})", "unknown key \"extra\""},
    {R"({"op":"press","path":"a","path":"b"})", "key \"path\" comes twice"},
    {R"({"op":"press","path":""})", "a path or panel name is empty"},
    {R"({"op":"press","path":"a\nb"})", "a path or panel name holds a control character"},
    {R"({"op":"press","path":1})", "\"path\" takes a string"},
    {R"({"op":"pick","path":"l","row":"1"})", "\"row\" takes a whole number"},
    {R"({"op":"pick","path":"l","row":1.5})", "numbers are whole at offset 31"},
    {R"({"op":"pick","path":"l","row":-1})", "\"row\" is out of range"},
    {R"({"op":"pick","path":"l","row":2147483648})", "\"row\" is out of range"},
    {R"({"op":"pick","path":"l","row":99999999999999999999})",
     "a number is too large or not a number at offset 50"},
    {R"({"op":"press","path":"a","id":9007199254740992})", "\"id\" is out of range"},
    {R"({"op":"log","on":"yes"})", "\"on\" takes true or false"},
    {R"({"op":"log","on":nul})", "\"on\" takes true or false"},
    {R"({"op":"debug"})", "op debug needs \"on\""},
    {R"({"op":"history","on":1})", "\"on\" takes true or false"},
    {R"({"op":"type","path":"k","text":"a\u0000b"})", "the text holds a NUL or a line end"},
    {R"({"op":"type","path":"k","text":"a\r\nb"})", "the text holds a NUL or a line end"},
    {R"({"op":"type","path":"k","text":"\ud83c"})",
     "a high surrogate without its low one at offset 38"},
    {R"({"op":"type","path":"k","text":"\udc00"})", "a lone low surrogate at offset 38"},
    {R"({"op":"type","path":"k","text":"\x"})", "an unknown escape in a string at offset 34"},
    {R"({"op":"type","path":"k","text":"\u12"})", "a \\u escape is not hexadecimal at offset 37"},
    {R"({"op":"query","device":1,"kind":"name","index":1})", "\"kind\" is dest or slot"},
    {R"({"op":"gallery"} x)", "text follows the object"},
    {R"({"op":"gallery",})", "a string was expected at offset 16"},
    {R"({"op":"gallery")", "a ',' or '}' was expected"},
    {R"({"op":"gal)", "a string does not end at offset 10"},
    {"{\"op\":\"press\",\"path\":\"a\tb\"}", "a control character inside a string at offset 24"},
};

TEST(WebMessage, RefusesEverythingElseWithItsReason) {
    for (const message_case& c : kBad) {
        SCOPED_TRACE(c.text);
        const result<web_message> parsed = parseWebMessage(c.text);
        EXPECT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.expected);
    }
}

TEST(WebMessage, RefusesTooLongTextsAndFrames) {
    const std::string longPath(kMaxWebPathBytes + 1, 'a');
    EXPECT_EQ(parseWebMessage(R"({"op":"press","path":")" + longPath + "\"}").error(),
              "a path or panel name is too long");
    const std::string longText(kMaxWebTextBytes + 1, 'a');
    EXPECT_EQ(parseWebMessage(R"({"op":"type","path":"k","text":")" + longText + "\"}").error(),
              "the text is too long");
    EXPECT_EQ(parseWebMessage(std::string(kMaxWebMessageBytes + 1, ' ')).error(),
              "the message is too long");
    // Deep nesting is no JSON this reader takes, and costs it no stack.
    EXPECT_EQ(parseWebMessage(R"({"op":)" + std::string(10000, '[')).error(),
              "\"op\" takes a string");
}

}  // namespace
