#include "platform/strings/orvo_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

constexpr const char* kInstances = R"(<?xml version="1.0"?>
<instances version="3">
  <instance id="rtr_main" type="router" alt_id="MAIN" device="12" label="A &amp; B">
    <port id="p1" name="first"/>
    <!-- comments and text are not children -->
    text
    <port id="p2" name="second"><deep id="d" value="9"/></port>
    <port name="no id"/>
  </instance>
  <other id="rtr_main" type="shadowed"/>
  <setting id="s1" value="x"><port id="p1" name="under s1"/></setting>
  <instance id="empty"/>
</instances>
)";

// Collects the child cursor's answers for attribute name, then checks that it stays past the end.
std::vector<std::string> childValues(orvo_config& config, const char* name) {
    std::vector<std::string> values;
    for (; config.isChildValid(); config.nextChild())
        values.push_back(config.childAttr(name).str());
    config.nextChild();
    EXPECT_FALSE(config.isChildValid());
    EXPECT_TRUE(config.childAttr(name).isEmpty());
    return values;
}

void expectInvalidAndEmpty(orvo_config& config) {
    EXPECT_FALSE(config.isValid());
    EXPECT_TRUE(config.attr("id").isEmpty());
    EXPECT_TRUE(config.attr("type").isEmpty());
    EXPECT_FALSE(config.isChildValid());
    EXPECT_TRUE(config.childAttr("id").isEmpty());
    config.nextChild();
    EXPECT_FALSE(config.isChildValid());
}

class OrvoConfig : public testing::Test {
protected:
    OrvoConfig() { write("instances", kInstances); }

    void write(const std::string& set, const std::string& contents) const {
        m_folder.write(relative(set), contents);
    }
    std::string relative(const std::string& set) const {
        return "sys/config/system/" + set + ".xml";
    }
    std::string mapped(const std::string& set) const {
        return (m_folder.path() / relative(set)).string();
    }

    test_folder m_folder;
    scoped_env m_root{"QD_ROOT", m_folder.path().string()};
    scoped_env m_system{"QD_SYSTEM", "sys"};
    debug_capture m_debug;
};

TEST_F(OrvoConfig, EntryHasAttributesAndChildrenInOrder) {
    orvo_config config("instances.rtr_main");
    ASSERT_TRUE(config.isValid());
    EXPECT_EQ(config.attr("type").str(), "router");  // the first element with the id
    EXPECT_EQ(config.attr("device").str(), "12");
    EXPECT_EQ(config.attr("label").str(), "A & B");
    EXPECT_TRUE(config.attr("missing").isEmpty());
    EXPECT_TRUE(config.attr("Type").isEmpty());

    ASSERT_TRUE(config.isChildValid());
    EXPECT_EQ(config.childAttr("id").str(), "p1");
    EXPECT_TRUE(config.childAttr("missing").isEmpty());
    EXPECT_EQ(childValues(config, "name"), (std::vector<std::string>{"first", "second", "no id"}));
    EXPECT_TRUE(m_debug.lines().empty());
}

TEST_F(OrvoConfig, AddressWalksChildrenById) {
    const struct {
        const char* address;
        const char* attribute;
        const char* expected;
    } cases[] = {
        {"instances.rtr_main.p2", "name", "second"},
        {"instances.rtr_main.p2.d", "value", "9"},
        {"instances.s1", "value", "x"},  // element names do not matter
        {"instances.s1.p1", "name", "under s1"},
        {"instances.rtr_main.p1", "name", "first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const orvo_config config(c.address);
        EXPECT_TRUE(config.isValid());
        EXPECT_EQ(config.attr(c.attribute).str(), c.expected);
    }
}

TEST_F(OrvoConfig, SetNameAloneIsRootElement) {
    orvo_config config("instances");
    ASSERT_TRUE(config.isValid());
    EXPECT_EQ(config.attr("version").str(), "3");
    EXPECT_EQ(childValues(config, "id"),
              (std::vector<std::string>{"rtr_main", "rtr_main", "s1", "empty"}));
}

TEST_F(OrvoConfig, EntryWithoutChildren) {
    const orvo_config config("instances.empty");
    EXPECT_TRUE(config.isValid());
    EXPECT_EQ(config.attr("id").str(), "empty");
    EXPECT_FALSE(config.isChildValid());
}

TEST_F(OrvoConfig, MissingEntriesAreInvalidAndSilent) {
    const orvo_string cases[] = {
        "",
        ".",
        ".rtr_main",
        "instances.nothing",
        "instances.p1",  // ids are looked up one level at a time
        "instances.rtr_main.p9",
        "instances.rtr_main.",
        "instances.rtr_main.p1.deeper",
        "nosuchset",
        "nosuchset.rtr_main",
        "../system/instances",  // a set name cannot reach into another folder
        "..\\system\\instances",
        "INSTANCES",
        orvo_string(std::string(10000, 'x')),
        "instances." + orvo_string(std::string(10000, 'x')),
        orvo_string("instances.rtr\0main", 18),
        orvo_string("\xff\xfe.\x01", 4),
    };
    for (const auto& address : cases) {
        SCOPED_TRACE(address.left(40).str());
        orvo_config config(address);
        expectInvalidAndEmpty(config);
    }
    EXPECT_TRUE(m_debug.lines().empty());
}

TEST_F(OrvoConfig, SetNameCannotBeCutShortByZeroByte) {
    // Would be opened if the name were passed on as a C text up to its zero byte.
    m_folder.write("sys/config/system/instances", "<instances version=\"cut\"/>");
    orvo_config config(orvo_string("instances\0", 10));
    expectInvalidAndEmpty(config);
}

TEST_F(OrvoConfig, UnsetOrEmptyEnvironmentIsInvalid) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"QD_ROOT", nullptr}, {"QD_ROOT", ""},        {"QD_SYSTEM", nullptr},
        {"QD_SYSTEM", ""},    {"QD_SYSTEM", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "=" << (c.value ? c.value : "(unset)"));
        const scoped_env changed(c.name, c.value);
        orvo_config config("instances.rtr_main");
        expectInvalidAndEmpty(config);
    }
    EXPECT_TRUE(m_debug.lines().empty());
}

TEST_F(OrvoConfig, BrokenFileWritesOneDebugLine) {
    const struct {
        const char* contents;
        const char* expectedEnd;
    } cases[] = {
        {"<instances><instance id=\"a\"></instances>", ": Start-end tags mismatch at offset 30\n"},
        {"", ": No document element found at offset 0\n"},
        {"<instances id=\"a></instances>", ": Error parsing element attribute at offset 15\n"},
        {"\x01\x02\xff binary", ": No document element found at offset 10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        write("broken", c.contents);
        m_debug.clear();
        orvo_config config("broken.a");
        expectInvalidAndEmpty(config);
        ASSERT_EQ(m_debug.lines().size(), 1u);
        EXPECT_EQ(m_debug.lines()[0],
                  "orvo_config: cannot read \"" + mapped("broken") + "\"" + c.expectedEnd);
    }
}

TEST_F(OrvoConfig, UnreadableFileWritesOneDebugLine) {
    m_folder.write(relative("folder") + "/inside", "");  // a folder where the file should be
    orvo_config config("folder");
    expectInvalidAndEmpty(config);
    ASSERT_EQ(m_debug.lines().size(), 1u);
    EXPECT_EQ(m_debug.lines()[0], "orvo_config: cannot read \"" + mapped("folder") +
                                      "\": Error reading from file/stream at offset 0\n");
}

}  // namespace
