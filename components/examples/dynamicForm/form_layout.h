// form_layout.h: reads the JSON layout text of the dynamic form: an object whose "buttons" array
// lists the controls to create, each with its name, class and geometry. Used by the dynamicForm
// component and its fuzz target; it sends nothing and keeps nothing between calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One element of "buttons" as read. Members that are missing, null or of the wrong type read as
// an empty text or 0.
struct form_control {
    std::string name;
    std::string className;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // False for an element to skip: not an object, a member of the wrong type (a name or class
    // that is no text, geometry that is no whole number of int range), an empty name or class,
    // or a zero width or height.
    bool isValid = false;
};

class form_layout final {
public:
    // Objects nested deeper than this refuse the text, so no input recurses without bound.
    static constexpr int kMaxDepth = 32;

    // The layout of text; nullopt when text is not one JSON value (text after it, or nesting
    // deeper than kMaxDepth), or is no object. An object without a "buttons" array has no
    // controls.
    static std::optional<form_layout> read(std::string_view text);

    // The elements of "buttons", in array order, valid or not.
    const std::vector<form_control>& controls() const { return m_controls; }

private:
    std::vector<form_control> m_controls;
};
