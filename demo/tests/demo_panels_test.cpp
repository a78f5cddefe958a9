// Every panel file of the demo can be drawn: it reads as a panel, and its controls have a size,
// lie inside the panel and cover none of the others, so a front end shows each one whole.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/panel/panel_file.h"

namespace {

std::vector<std::filesystem::path> demoPanelFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVO_DEMO_PANELS)) {
        if (entry.is_regular_file() && entry.path().extension() == ".orvo_ui") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool overlap(const control_description& a, const control_description& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(DemoPanels, EveryFileReadsAsAPanel) {
    const std::vector<std::filesystem::path> files = demoPanelFiles();
    ASSERT_FALSE(files.empty()) << "no panel files below " << ORVO_DEMO_PANELS;
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.string());
        const result<panel_file> read = panel_file::read(path);
        EXPECT_TRUE(read.ok()) << read.error();
        if (!read.ok()) continue;
        const panel_file& file = read.value();
        EXPECT_GT(file.width(), 0);
        EXPECT_GT(file.height(), 0);
        EXPECT_FALSE(file.controls().empty());
    }
}

TEST(DemoPanels, ControlsLieInsideThePanelAndCoverNoOther) {
    for (const std::filesystem::path& path : demoPanelFiles()) {
        SCOPED_TRACE(path.string());
        const result<panel_file> read = panel_file::read(path);
        if (!read.ok()) continue;  // EveryFileReadsAsAPanel reports it
        const panel_file& file = read.value();
        const std::vector<control_description>& controls = file.controls();
        for (size_t i = 0; i < controls.size(); ++i) {
            const control_description& control = controls[i];
            SCOPED_TRACE(control.id);
            EXPECT_GT(control.width, 0);
            EXPECT_GT(control.height, 0);
            EXPECT_GE(control.x, 0);
            EXPECT_GE(control.y, 0);
            EXPECT_LE(control.x + control.width, file.width());
            EXPECT_LE(control.y + control.height, file.height());
            for (size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(overlap(control, controls[j])) << "covers " << controls[j].id;
            }
        }
    }
}

}  // namespace
