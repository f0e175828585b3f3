// The Keithley 2400 as its SCPI commands see it: identity, output state, source function and
// levels, the reading format, and readings that follow the forced level through the load.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace gpibsim {

class SourceMeterModel {
  public:
    static constexpr const char* kKeithleyIdentity =
        "KEITHLEY INSTRUMENTS INC.,MODEL 2400,4101234,C30   Mar 17 2006 09:29:29/A02  /K/J";

    // One message as written (commands joined by ';'); the reply it leaves to be read, if any.
    std::optional<std::string> Handle(const std::string& message);

    std::string identity = kKeithleyIdentity;
    bool outputOn = true;
    std::string function = "VOLT";  // what :SOUR:FUNC:MODE? answers
    double voltLevel = 1.0;
    double currLevel = 0.001;
    std::string elements = "VOLT,CURR,RES,TIME,STAT";
    // Ohms seen between the terminals; the fixed load when nothing better is known.
    std::function<double()> load = [] { return 10000.0; };
    // Told of every new source voltage (the simulated chip's input follows it).
    std::function<void(double)> onVoltLevel;

  private:
    std::optional<std::string> Command(const std::string& command);
    std::string Reading();
    double readings_ = 0;  // readings taken, for the TIME element
};

}  // namespace gpibsim
