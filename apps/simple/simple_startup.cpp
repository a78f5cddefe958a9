#include "apps/simple/simple_startup.h"

#include <array>
#include <cstdlib>
#include <string>

#include "platform/win32/path_mapping.h"
#include "platform/win32/private_profile.h"

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

QString qtLibraryPath() {
    const std::string root = environmentValue("QD_ROOT");
    const std::string system = environmentValue("QD_SYSTEM");
    std::string windowsPath;
    if (!root.empty() && !system.empty()) {
        windowsPath = root + "\\" + system + "\\windows\\lib";
    } else {
        std::array<char, 260> value{};  // MAX_PATH, terminator included
        const std::string windowsFolder = windowsDirectory();
        GetPrivateProfileString("Config", "SystemPath", windowsFolder.c_str(), value.data(),
                                static_cast<std::uint32_t>(value.size()), "c:\\orvo_config.ini");
        windowsPath = value.data();
    }
    return QString::fromStdString(mapWindowsPath(windowsPath));
}

QString simpleCaption(unsigned workstation) {
    return "simple__." + QString::number(workstation).rightJustified(3, '0');
}

QRect commandLineGeometry(const QStringList& arguments, QRect geometry) {
    for (const QString& argument : arguments) {
        for (const QString& piece : argument.split(' ')) {
            const QString lower = piece.toLower();
            // QString::toInt gives 0 for anything that is not a whole number, as Qt 3's did.
            const int value = piece.mid(3).toInt();
            if (lower.startsWith("/x=")) {
                geometry.moveLeft(value);
            } else if (lower.startsWith("/y=")) {
                geometry.moveTop(value);
            } else if (lower.startsWith("/w=")) {
                geometry.setWidth(value);
            } else if (lower.startsWith("/h=")) {
                geometry.setHeight(value);
            }
        }
    }
    return geometry;
}
