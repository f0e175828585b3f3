#include "PortMap.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Devices named prefix<number> in the folder, in numeric order.
std::vector<std::string> NumberedDevices(const std::string& dir, const std::string& prefix) {
    std::vector<std::pair<long, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
        std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(std::stol(digits), entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(f.second);
    return paths;
}

}  // namespace

PortMap PortMap::FromEnvironment() {
    if (const char* list = std::getenv("QV7X_PORTS")) return FromList(list);
    return FromDevices();
}

PortMap PortMap::FromList(const std::string& commaSeparated) {
    PortMap map;
    size_t start = 0;
    for (int i = 0; i < kPorts && start <= commaSeparated.size(); ++i) {
        size_t comma = commaSeparated.find(',', start);
        if (comma == std::string::npos) comma = commaSeparated.size();
        map.devices[i] = commaSeparated.substr(start, comma - start);
        start = comma + 1;
    }
    return map;
}

PortMap PortMap::FromDevices(const std::string& devDirectory) {
    std::vector<std::string> all;
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        auto some = NumberedDevices(devDirectory, prefix);
        all.insert(all.end(), some.begin(), some.end());
    }
    PortMap map;
    for (size_t i = 0; i < all.size() && i < kPorts; ++i) map.devices[i] = all[i];
    return map;
}
