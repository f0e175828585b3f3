/*
 * Creates and closes a sweep's log and words its closing messages; each failure is shown to the
 * user through host.Message.
 */
#include "SweepLog.h"

#include "DataFolder.h"
#include "EngHost.h"

bool CreateSweepLog(TextFile& file, const std::string& name, const EngHost& host) {
    std::string error;
    if (EnsureDataFolder(error) && file.Create(DataPath(name))) return true;
    // A non-empty error from EnsureDataFolder is shown; otherwise the file's own error text is.
    host.Message(QString::fromStdString(error.empty() ? file.Error() : error));
    return false;
}

void CloseSweepLog(TextFile& file, const EngHost& host) {
    if (!file.IsOpen()) return;
    if (!file.Close()) host.Message(QString::fromStdString(file.Error()));
}

QString FilesWrittenText() {
    return "Data written to files.  Look in " + QString::fromStdString(DataFolder());
}

QString UnmeasuredSamplesText(int unmeasured, int samples) {
    return QString("%1 of %2 samples could not be read; their cells in the logs are empty.")
        .arg(unmeasured)
        .arg(samples);
}
