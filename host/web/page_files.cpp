#include "host/web/page_files.h"

#include <algorithm>
#include <system_error>

#include "platform/win32/debug_output.h"
#include "platform/win32/whole_file.h"

namespace {

bool isPlainName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

}  // namespace

result<void> page_files::load(const std::filesystem::path& folder) {
    m_files.clear();
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) || !isPlainName(name)) continue;
        if (entry.file_size(ignored) > kMaxFileBytes) {
            OutputDebugStringA(("page_files::load " + name + " is too large to serve").c_str());
            continue;
        }
        std::string body;
        if (readWholeFile(entry.path().string(), body) != whole_file_read::read) {
            OutputDebugStringA(("page_files::load cannot read " + name).c_str());
            continue;
        }
        m_files[name] = file{contentType(name), std::move(body)};
    }
    if (failure) {
        return failed{"cannot read " + folder.string() + ": " + failure.message()};
    }
    if (m_files.count("index.html") == 0) {
        return failed{folder.string() + " holds no index.html"};
    }
    return {};
}

const page_files::file* page_files::find(std::string_view name) const {
    const auto found = m_files.find(name);
    return found == m_files.end() ? nullptr : &found->second;
}

std::set<std::string, std::less<>> page_files::names() const {
    std::set<std::string, std::less<>> names;
    for (const auto& [name, entry] : m_files) names.insert(name);
    return names;
}

std::string page_files::contentType(std::string_view name) {
    const auto endsWith = [&](std::string_view extension) { return name.ends_with(extension); };
    if (endsWith(".html")) return "text/html; charset=utf-8";
    if (endsWith(".js")) return "text/javascript; charset=utf-8";
    if (endsWith(".css")) return "text/css; charset=utf-8";
    if (endsWith(".json")) return "application/json";
    if (endsWith(".svg")) return "image/svg+xml";
    if (endsWith(".png")) return "image/png";
    if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
    if (endsWith(".gif")) return "image/gif";
    if (endsWith(".bmp")) return "image/bmp";
    if (endsWith(".webp")) return "image/webp";
    if (endsWith(".ico")) return "image/x-icon";
    if (endsWith(".woff2")) return "font/woff2";
    return "application/octet-stream";
}
