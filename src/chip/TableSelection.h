// An access with one table selected through the table-select byte at 7Fh, the byte put back
// after. A select byte that cannot be read is never written back: the access then does not run.
#pragma once

#include <functional>
#include <optional>

class ChipBus;

enum class TableAccess {
    kDone,
    kSelectUnread,  // 7Fh could not be read; nothing was written
    kFailed,        // selecting the table or the access failed (7Fh was put back)
    kNotRestored,   // the access succeeded, but putting 7Fh back failed
};

// Runs `access` with `table` selected; without a table it simply runs it.
TableAccess WithTableSelected(ChipBus& bus, std::optional<int> table,
                              const std::function<bool()>& access);
