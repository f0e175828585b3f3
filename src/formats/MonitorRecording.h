// A recording of the monitor's ticks to a file, in the rows of MonitorCsv: the header when it
// starts, then one row per tick. Every row reaches the file as it is written and the file is
// synced at least once a minute (TextFile), so a program that is killed loses no row it wrote.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "MonitorCsv.h"
#include "TextFile.h"

class MonitorRecording {
  public:
    using WallClock = std::chrono::system_clock;

    // Creates the file (and its folder) and writes the header. False with Error() when it cannot.
    bool Start(const std::string& path, const MonitorChannels& channels);
    // One tick; nullopt for a tick that failed. False once the file refused a write.
    bool Add(WallClock::time_point when, const std::optional<MonitorReading>& reading);
    // No ticks for a while (the poll waits): what was written goes to the disk now.
    void Pause() { file_.Sync(); }
    // Closes the file; false when this or an earlier write failed.
    bool Stop();

    bool On() const { return file_.IsOpen(); }
    long long Rows() const { return rows_; }
    const std::string& Path() const { return file_.Path(); }
    const std::string& Error() const { return file_.Error(); }

  private:
    TextFile file_;
    MonitorChannels channels_{};
    std::chrono::steady_clock::time_point started_;
    long long rows_ = 0;
};
