// host_bench_component.cpp: a component that exists only for the panel host's benchmarks. It
// sends a burst of commands as a component does, through its host, each time its parent asks:
// "add=<count>" empties list box "list" on its panel (list.orvo_ui in its folder) and adds count
// rows to it; "names=<count>" reads count names of database 0 of the router named by "instance",
// cycling through its entries. Each answers "count=<n>": the rows the list then holds, or the
// names that were not empty, so a benchmark can check that the work was done.
#include <vector>

#include "framework/orvo_script_helper.h"
#include "framework/settings_text.h"

namespace {

// Distinct row texts of a usual length; built once so a burst times the commands alone.
constexpr int kRowTexts = 4096;

class host_bench_component final : public orvo_script_helper {
public:
    host_bench_component(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
        panelShow("1", "list.orvo_ui");
        m_rows.reserve(kRowTexts);
        for (int row = 1; row <= kRowTexts; ++row) {
            m_rows.push_back(orvo_string(row, '0', 4) + " PORT " + orvo_string(row));
        }
    }

protected:
    void buttonCallback(buttonNotify*) override {}
    void revertiveCallback(revertiveNotify*) override {}
    void timerCallback(int) override {}
    orvo_string parentCallback(parentNotify* notify) override {
        const orvo_string command = notify->command();
        const int count = notify->value().toInt();
        if (command == "instance") {
            resolveInstance(notify->value(), &m_device, nullptr);
            m_names = getDatabaseSize(m_device, 0);
        } else if (command == "add") {
            return answer(addRows(count));
        } else if (command == "names") {
            return answer(readNames(count));
        }
        return "";
    }

private:
    int addRows(int count) {
        textPut("clear", "1", "list");
        for (int row = 0; row < count; ++row) textPut("add", m_rows[row % kRowTexts], "1", "list");
        orvo_string rows;
        textGet("count", "1", "list", rows);
        return rows.toInt();
    }
    int readNames(int count) {
        int answered = 0;
        for (int i = 0; i < count && m_names > 0; ++i) {
            orvo_string name;
            routerName(m_device, 0, i % m_names + 1, name);
            if (!name.isEmpty()) ++answered;
        }
        return answered;
    }
    static orvo_string answer(int count) { return settings_text().add("count", count).text(); }

    std::vector<orvo_string> m_rows;
    int m_device = 0;
    int m_names = 0;
};

}  // namespace

ORVO_EXPORT_COMPONENT(host_bench_component)
