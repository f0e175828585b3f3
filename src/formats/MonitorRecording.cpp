/*
 * Writes the header on Start, then one row per Add stamped with its wall-clock time and the
 * seconds since Start, and closes the file on Stop; a failed tick becomes a row whose value cells
 * are empty.
 */
#include "MonitorRecording.h"

bool MonitorRecording::Start(const std::string& path, const MonitorChannels& channels) {
    rows_ = 0;
    channels_ = channels;
    started_ = std::chrono::steady_clock::now();
    // A failed creation or header write leaves the file closed, so On() stays false and every
    // later Add returns false without writing.
    if (!file_.CreateWithFolder(path) || !file_.Write(MonitorCsvHeader(channels))) {
        file_.Close();
        return false;
    }
    return true;
}

bool MonitorRecording::Add(WallClock::time_point when,
                           const std::optional<MonitorReading>& reading) {
    if (!On()) return false;
    // The seconds run on through a pause, so that the gap shows in them as in the times.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const std::string time = IsoTime(when);
    if (!file_.Write(reading ? MonitorCsvRow(time, seconds, *reading, channels_)
                             : MonitorCsvFailedRow(time, seconds, channels_)))
        return false;
    ++rows_;
    return true;
}

bool MonitorRecording::Stop() { return file_.Close(); }
