#include "host/panel/component_host.h"

#include "host/panel/panel_host.h"
#include "platform/win32/debug_output.h"

void component_host::revertive(int device, int index, int info, const std::string& text) {
    m_host.postRevertive(m_serial, device, index, info, text);
}

void component_host::databaseChanged(int device, int database, int index, const std::string& text) {
    m_host.postDatabaseChange(m_serial, device, database, index, text);
}

host_answer component_host::perform(const host_command& command) {
    return m_host.perform(m_serial, command);
}

void component_host::received(std::string_view text) { m_host.commandReceived(m_serial, text); }

void component_host::badRelease(const char* text) {
    (void)text;
    OutputDebugStringA("component_host::execute a component released a text it was not given");
}
