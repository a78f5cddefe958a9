#include "host/web/json_writer.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct string_case {
    const char* text;
    const char* expected;
};

constexpr string_case kStrings[] = {
    {"", R"("")"},
    {"CAM 1|ST1", R"("CAM 1|ST1")"},
    {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
    {"a\nb\rc\td\x01\x1f", R"("a\nb\rc\td\u0001\u001f")"},
    {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5\""},
    // Not UTF-8: each byte is read as Latin-1, so the page still gets a valid text.
    {"caf\xe9", "\"caf\xc3\xa9\""},
    {"\xc3", "\"\xc3\x83\""},
    {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},              // a surrogate is no UTF-8
    {"\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},                          // nor an overlong form
    {"\xf4\x90\x80\x80", "\"\xc3\xb4\xc2\x90\xc2\x80\xc2\x80\""},  // nor beyond U+10FFFF
};

TEST(JsonWriter, EveryStringGoesOutAsValidUtf8Json) {
    for (const string_case& c : kStrings) {
        SCOPED_TRACE(c.text);
        std::string out;
        json_writer::appendString(out, c.text);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(JsonWriter, SeparatesMembersAndNests) {
    json_writer out;
    out.beginObject().key("t").value("update").key("n").value(int64_t{-3});
    out.key("list").beginArray().value(uint64_t{1}).value(true).beginObject().endObject();
    out.raw("[2]").endArray();
    out.key("empty").beginArray().endArray().endObject();
    EXPECT_EQ(out.text(), R"({"t":"update","n":-3,"list":[1,true,{},[2]],"empty":[]})");
}

}  // namespace
