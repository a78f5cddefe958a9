#include "host/core/component_instance.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/command_interpreter.h"
#include "host/core/component_library.h"

namespace {

// Notes, for every command the component sends, its verb and how many calls into the component
// were in flight then; the panel host relies on that count to put off deleting a busy component.
class counting_host final : public command_interpreter {
public:
    const component_instance* instance = nullptr;
    std::vector<std::string> seen;

protected:
    host_answer perform(const host_command& command) override {
        seen.push_back(std::string(command.verb()) + " " +
                       std::to_string(instance->callsInFlight()) +
                       (instance->isCreated() ? " created" : " gone"));
        return host_answer::textAnswer("answer");
    }
};

TEST(ComponentInstance, CountsCallsInFlightAndDeletesTheComponentOnce) {
    const component_library library(ORVO_HOST_TEST_COMPONENT);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    counting_host host;
    component_instance instance(library, "orvo_host_test_component", "a");
    host.instance = &instance;
    EXPECT_FALSE(instance.isCreated());
    EXPECT_EQ(instance.parentText("send=XX"), std::nullopt);  // nothing to call yet

    ASSERT_TRUE(instance.create(&host, "folder"));
    host.seen.clear();
    EXPECT_EQ(instance.parentText("send.text=XX 1"), "text:answer");
    EXPECT_EQ(instance.callsInFlight(), 0);
    EXPECT_EQ(host.outstandingTexts(), 0u);  // the answer was released

    instance.destroy();
    instance.destroy();
    // Inside its destructor the component is no longer reachable through the instance.
    EXPECT_EQ(host.seen, (std::vector<std::string>{"XX 1 created", "AS 1 gone"}));
    EXPECT_FALSE(instance.isCreated());
}

TEST(ComponentInstance, AComponentThatDeclinesIsNotCreated) {
    const component_library library(ORVO_HOST_TEST_COMPONENT);
    counting_host host;
    component_instance instance(library, "orvo_host_test_component", "a");
    host.instance = &instance;
    EXPECT_FALSE(instance.create(&host, "decline"));
    EXPECT_FALSE(instance.isCreated());
    EXPECT_EQ(instance.callsInFlight(), 0);
}

}  // namespace
