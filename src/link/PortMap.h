// Which device each of the names COM1 to COM9 stands for on this machine.
#pragma once

#include <array>
#include <string>

struct PortMap {
    static constexpr int kPorts = 9;
    // Entry i is the device of COM(i+1); an empty entry is a port that does not exist.
    std::array<std::string, kPorts> devices;

    // QV7X_PORTS (comma-separated device paths, entry 1 is COM1) when it is set; otherwise the
    // machine's USB serial adapters in numeric order, then its built-in ports.
    static PortMap FromEnvironment();
    static PortMap FromList(const std::string& commaSeparated);
    static PortMap FromDevices(const std::string& devDirectory = "/dev");
};
