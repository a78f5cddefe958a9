// component_test.h: the fixture every component test derives from. It owns, in the order they
// must go, a debug capture, the scripted host and the component under test, so the component's
// destructor (and its AS) reaches a host that still exists, and the host then checks that every
// text it handed out came back. The steps are the ones a panel host performs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/loaded_component.h"
#include "testing/scripted_host.h"

using texts = std::vector<std::string>;

// first followed by second, for expected command lists built from named parts.
inline texts operator+(texts first, const texts& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class component_test : public ::testing::Test {
protected:
    // libraryPath is the built component (ORVO_TAKE and the like), data its panel folder. Nothing
    // is loaded yet: a derived fixture fills the host's answers and its files first, then calls
    // load().
    explicit component_test(std::string libraryPath, std::string data = "");
    ~component_test() override;
    // Deletes the component before a derived fixture's own members (its system folder, its
    // clock) go, so the component never outlives what it was created with.
    void TearDown() override { unload(); }

    // Creates the component on the host, deleting the one before (its AS is logged).
    void load();
    // Deletes the component now; its destructor sends AS.
    void unload();
    bool isLoaded() const { return m_component != nullptr && m_component->isCreated(); }
    // The component for codes the steps below do not cover. Only while loaded.
    loaded_component& component();

    // The steps. parent() answers the component's reply, "<null>" when it gave none.
    std::string parent(const std::string& text);
    void press(const std::string& panel, const std::string& id,
               const std::string& event = "released");
    void revertive(int device, int index, int info, const std::string& sInfo = "");
    void database(int device, int database, int index, const std::string& sInfo);
    void timer(int id);
    void extra(intptr_t value);

    // The commands the component sent since the last sent() or forgetSent(); forgets them.
    texts sent();
    void forgetSent() { host.clearCommands(); }
    // Every debug text written since the fixture started or since forgetDebug(), one per call.
    const std::vector<std::string>& debugLines() const { return m_debug.lines(); }
    void forgetDebug() { m_debug.clear(); }

private:
    debug_capture m_debug;

protected:
    scripted_host host;

private:
    std::string m_libraryPath;
    std::string m_data;
    std::unique_ptr<loaded_component> m_component;
};
