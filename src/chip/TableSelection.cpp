/*
 * Runs one access with a table selected at 7Fh, then writes the saved select byte back, even when
 * selecting or the access failed.
 */
#include "TableSelection.h"

#include "ChipBus.h"
#include "MemoryMap.h"

TableAccess WithTableSelected(ChipBus& bus, std::optional<int> table,
                              const std::function<bool()>& access) {
    if (!table) return access() ? TableAccess::kDone : TableAccess::kFailed;
    uint8_t saved = 0;
    if (!bus.ReadByte(Reg::kTableSelect, saved)) return TableAccess::kSelectUnread;
    bool ok = bus.WriteByte(Reg::kTableSelect, static_cast<uint8_t>(*table));
    // The && means a failed select skips the access, and a failure outranks a failed restore.
    ok = ok && access();
    const bool restored = bus.WriteByte(Reg::kTableSelect, saved);
    if (!ok) return TableAccess::kFailed;
    return restored ? TableAccess::kDone : TableAccess::kNotRestored;
}
