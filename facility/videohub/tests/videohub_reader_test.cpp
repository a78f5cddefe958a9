#include "facility/videohub/videohub_reader.h"

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/videohub/videohub_builder.h"

namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(ORVO_VIDEOHUB_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<videohub_block> readInPieces(std::string_view text,
                                         const std::vector<std::size_t>& cuts) {
    videohub_reader reader;
    std::vector<videohub_block> blocks;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        for (auto& block : reader.read(text.substr(at, cut - at)))
            blocks.push_back(std::move(block));
        at = cut;
    }
    for (auto& block : reader.read(text.substr(at))) blocks.push_back(std::move(block));
    return blocks;
}

TEST(VideohubReader, ReadsARecordedDumpHoweverTheReadsSplitIt) {
    for (const char* name : {"dump_288.txt", "dump_alarms.txt"}) {
        SCOPED_TRACE(name);
        const std::string dump = fixture(name);
        ASSERT_FALSE(dump.empty());
        const std::vector<videohub_block> whole = readInPieces(dump, {});
        std::vector<std::size_t> everyByte;
        for (std::size_t n = 1; n < dump.size(); ++n) everyByte.push_back(n);
        EXPECT_TRUE(readInPieces(dump, everyByte) == whole);
        std::mt19937 random(25);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0; at < dump.size(); at += 1 + random() % 700) cuts.push_back(at);
            EXPECT_TRUE(readInPieces(dump, cuts) == whole);
        }
        // Two dumps in one read are two dumps.
        EXPECT_EQ(readInPieces(dump + dump, {}).size(), 2 * whole.size());
    }
    const std::vector<videohub_block> blocks = readInPieces(fixture("dump_288.txt"), {});
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_EQ(blocks[0].header, "PROTOCOL PREAMBLE");
    EXPECT_EQ(blocks[2].header, "INPUT LABELS");
    ASSERT_EQ(blocks[2].lines.size(), 288u);
    EXPECT_EQ(blocks[2].lines[0], "0 Caméra 1");
    EXPECT_EQ(blocks[4].header, "VIDEO OUTPUT LOCKS");
    EXPECT_EQ(blocks[5].lines[287], "287 284");
    EXPECT_EQ(blocks[7].header, "END PRELUDE");
    EXPECT_TRUE(blocks[7].lines.empty());
}

TEST(VideohubReader, AUtf8LabelSplitInsideACharacterStaysWhole) {
    const std::string text = "INPUT LABELS:\n0 Caméra\n\n";
    const std::size_t inside = text.find("\xa9");  // the second byte of é
    const std::vector<videohub_block> blocks = readInPieces(text, {inside});
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].lines, std::vector<std::string>{"0 Caméra"});
}

struct shape_case {
    const char* name;
    const char* text;
    std::vector<videohub_block> blocks;
};

TEST(VideohubReader, TakesLineEndsBlanksAndAnswersAsPeersSendThem) {
    const shape_case cases[] = {
        {"CR LF", "VIDEO OUTPUT ROUTING:\r\n1 2\r\n\r\n", {{"VIDEO OUTPUT ROUTING", {"1 2"}}}},
        {"leading blanks",
         "  VIDEO OUTPUT ROUTING:\n \t1 2\n   \n",
         {{"VIDEO OUTPUT ROUTING", {"1 2"}}}},
        {"blank lines between", "\n\nPING:\n\n\n\nACK\n\n", {{"PING", {}}, {"ACK", {}}}},
        {"answers", "ACK\n\nNAK\n\n", {{"ACK", {}}, {"NAK", {}}}},
        {"stray lines outside a block",
         "hello\n12 3\n:\nOUTPUT LABELS:\n0 A\n\n",
         {{"OUTPUT LABELS", {"0 A"}}}},
        {"a block not yet ended", "VIDEO OUTPUT ROUTING:\n1 2\n", {}},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(readInPieces(c.text, {}) == c.blocks);
    }
}

TEST(VideohubReader, SkipsABlockPastItsBoundsAndReadsTheNext) {
    const std::string longLine(videohub_reader::kMaxLineBytes + 1, 'x');
    std::string manyLines = "OUTPUT LABELS:\n";
    for (std::size_t n = 0; n <= videohub_reader::kMaxBlockLines; ++n) manyLines += "1 A\n";
    const std::string next = "VIDEO OUTPUT ROUTING:\n0 1\n\n";
    for (const std::string& broken :
         {"INPUT LABELS:\n0 " + longLine + "\n1 B\n\n", manyLines + "\n", longLine + "\n"}) {
        videohub_reader reader;
        std::vector<videohub_block> blocks = reader.read(broken);
        // A line without an end is never kept past the bound, however long it grows.
        for (int n = 0; n < 3; ++n) EXPECT_TRUE(reader.read(longLine).empty());
        blocks = reader.read("\n" + next);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].header, "VIDEO OUTPUT ROUTING");
        EXPECT_EQ(reader.skipped(), 2u);
    }
}

TEST(VideohubReader, ReadsIndexedAndFieldLines) {
    const auto indexed = videohubIndexedLine("12 Cam 3: left");
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->index, 12);
    EXPECT_EQ(indexed->text, "Cam 3: left");
    EXPECT_EQ(videohubIndexedLine("7")->text, "");
    for (const char* bad : {"", "-1 2", "x 2", " 1 2", "99999999999 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(videohubIndexedLine(bad));
    }
    const auto field = videohubFieldLine("Model name: Smart Videohub 12 x 12");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->name, "Model name");
    EXPECT_EQ(field->value, "Smart Videohub 12 x 12");
    EXPECT_EQ(videohubFieldLine("Friendly name:")->value, "");
    EXPECT_FALSE(videohubFieldLine("no field"));
}

TEST(VideohubBuilder, BuildsBlocksAValueCannotEndEarly) {
    EXPECT_EQ(videohub_builder("INPUT LABELS").indexed(0, "Cam\n\nPING:").indexed(1, "B\r").text(),
              "INPUT LABELS:\n0 Cam  PING:\n1 B \n\n");
    EXPECT_EQ(videohub_builder("PROTOCOL PREAMBLE").field("Version", "2.8").text(),
              "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n");
    EXPECT_EQ(videohub_builder("PING").text(), "PING:\n\n");
    EXPECT_EQ(videohub_builder::ack(), "ACK\n\n");
}

}  // namespace
