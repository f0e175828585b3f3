// The commands someone can type at a running qv7x-boardsim to make the board misbehave.
#pragma once

#include <string>

#include "BoardSim.h"

namespace sim {

class ConsoleCommands {
  public:
    enum class Outcome { Done, Quit, Unknown };

    explicit ConsoleCommands(BoardSim& board);
    Outcome Apply(const std::string& line);

  private:
    bool Switch(const std::string& name, const std::string& argument);
    bool Valued(const std::string& name, const std::string& argument);
    bool Counted(const std::string& name, const std::string& first, const std::string& second);

    BoardSim& board_;
};

}  // namespace sim
