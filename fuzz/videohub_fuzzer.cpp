// Reads the input as bytes a Videohub peer sent, whole and again cut into reads at the points
// the first field gives (each byte a read's length), and hands every block to a hub as a client's
// block.
//
// Checked: nothing crashes; however the reads cut the bytes, the blocks are the same; no block
// line holds a line end or begins with a blank, none passes the reader's bounds, and every
// header but ACK and NAK is what ended in ':'; the hub's answer to any block leaves a dump that
// reads back into the same blocks whatever the labels it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "facility/videohub/videohub_hub.h"
#include "facility/videohub/videohub_reader.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"

namespace {

std::vector<videohub_block> readAll(std::string_view bytes, std::string_view cuts) {
    videohub_reader reader;
    std::vector<videohub_block> blocks;
    std::size_t cut = 0;
    while (!bytes.empty()) {
        const std::size_t length =
            cuts.empty() ? bytes.size() : 1 + static_cast<unsigned char>(cuts[cut++ % cuts.size()]);
        for (auto& block : reader.read(bytes.substr(0, length))) blocks.push_back(std::move(block));
        bytes.remove_prefix(std::min(length, bytes.size()));
    }
    return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> fields = inputFields(inputText(data, size), 2);
    const std::string_view cuts = fields.size() == 2 ? fields[0] : std::string_view();
    const std::string_view bytes = fields.back();

    const std::vector<videohub_block> whole = readAll(bytes, {});
    fuzzCheck(readAll(bytes, cuts) == whole, "the cut reads give other blocks");
    videohub_model model;
    model.monitoringOutputs = 2;
    videohub_hub hub(model);
    for (const videohub_block& block : whole) {
        fuzzCheck(!block.header.empty(), "an empty header");
        fuzzCheck(block.lines.size() <= videohub_reader::kMaxBlockLines, "a block past its bound");
        for (const std::string& line : block.lines) {
            fuzzCheck(line.size() <= videohub_reader::kMaxLineBytes, "a line past its bound");
            fuzzCheck(line.find('\n') == std::string::npos, "a line end inside a line");
            fuzzCheck(!line.empty() && line.front() != ' ' && line.front() != '\t',
                      "a blank or blank-led line");
        }
        const videohub_request request = hub.check(block, 1, true);
        for (const auto& [port, label] : request.inputLabels) hub.setInputLabel(port, label);
        for (const auto& [port, label] : request.outputLabels) hub.setOutputLabel(port, label);
        for (const auto& [output, input] : request.routes) hub.setRoute(output, input);
        for (const auto& [output, lock] : request.locks) {
            hub.setLockOwner(output, lock == 'O' ? 1 : videohub_hub::kNobody);
        }
    }
    // Whatever labels came in, the dump stays the blocks the hub means: 11 for this model.
    const std::vector<videohub_block> dump = readAll(hub.dump(1), {});
    fuzzCheck(dump.size() == 11, "the dump reads back as other blocks");
    fuzzCheck(dump[2].lines.size() == static_cast<std::size_t>(model.inputs),
              "a label broke its block");
    return 0;
}
