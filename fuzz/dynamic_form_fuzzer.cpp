// Feeds the dynamic form's layout reader (form_layout::read) the input as the slot text. Whatever
// the bytes, reading answers without throwing and without recursing past its depth limit, and the
// same text reads the same twice. A valid element has a name, a class and a non-zero width and
// height; an element that is not valid still keeps within what its members gave.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "components/examples/dynamicForm/form_layout.h"
#include "fuzz/support/fuzz_check.h"

namespace {

bool sameControl(const form_control& a, const form_control& b) {
    return a.name == b.name && a.className == b.className && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.isValid == b.isValid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<form_layout> layout = form_layout::read(text);
    const std::optional<form_layout> again = form_layout::read(text);
    fuzzCheck(layout.has_value() == again.has_value(), "the same text reads differently");
    if (!layout) return 0;
    fuzzCheck(!text.empty(), "an empty text reads as a layout");
    fuzzCheck(layout->controls().size() == again->controls().size(),
              "the same text gives another number of controls");
    for (size_t i = 0; i < layout->controls().size(); ++i) {
        const form_control& item = layout->controls()[i];
        fuzzCheck(sameControl(item, again->controls()[i]), "the same text gives another control");
        if (item.isValid) {
            fuzzCheck(!item.name.empty() && !item.className.empty(),
                      "a valid control without a name or class");
            fuzzCheck(item.width != 0 && item.height != 0, "a valid control of zero size");
        }
    }
    return 0;
}
