#include "PortMap.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The number of a device name as digits without leading zeros: compared by length first, then
// digit by digit, it orders numerically however many digits it has (no integer type limits it).
std::string NumberKey(const std::string& digits) {
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

bool NumericallyBefore(const std::pair<std::string, std::string>& a,
                       const std::pair<std::string, std::string>& b) {
    if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
    return a < b;
}

// Devices named prefix<number> in the folder, in numeric order.
std::vector<std::string> NumberedDevices(const std::string& dir, const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> found;  // number key, path
    std::error_code ec;
    // Stepping with an error code: a folder that cannot be read ends the list, it never throws.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
        std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(NumberKey(digits), entry.path().string());
    }
    std::sort(found.begin(), found.end(), NumericallyBefore);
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
