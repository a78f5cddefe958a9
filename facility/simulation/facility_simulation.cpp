#include "facility/simulation/facility_simulation.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include <pugixml.hpp>

namespace {

constexpr int kShortestIntervalMs = 10;

std::optional<int> wholeNumber(const char* text) {
    const std::string_view view(text);
    int number = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), number);
    if (error != std::errc() || end != view.data() + view.size() || number < 0) return {};
    return number;
}

std::vector<std::string> splitValues(std::string_view text) {
    std::vector<std::string> values;
    while (true) {
        const size_t bar = text.find('|');
        values.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos) return values;
        text.remove_prefix(bar + 1);
    }
}

}  // namespace

result<std::vector<simulated_slot>> readFacilitySimulation(const std::filesystem::path& file) {
    std::vector<simulated_slot> slots;
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored)) return slots;
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) {
        return failed{file.string() + ": not XML"};
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "simulation") {
        return failed{file.string() + ": the root is not <simulation>"};
    }
    for (const pugi::xml_node slot : root.children("slot")) {
        const std::optional<int> device = wholeNumber(slot.attribute("device").value());
        const std::optional<int> index = wholeNumber(slot.attribute("index").value());
        const std::optional<int> everyMs = wholeNumber(slot.attribute("every_ms").value());
        if (!device || *device < 1 || !index || *index < 1 || !everyMs ||
            *everyMs < kShortestIntervalMs || !slot.attribute("values")) {
            return failed{file.string() +
                          ": a slot needs device, index, every_ms (10 or more) and values"};
        }
        slots.push_back({*device, *index, *everyMs, splitValues(slot.attribute("values").value())});
    }
    return slots;
}
