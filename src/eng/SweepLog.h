// A sweep's log file in the data folder. A file that cannot be created ends the sweep before
// the instrument is touched; a write that fails later is reported when the file is closed.
#pragma once

#include <QString>
#include <string>

#include "TextFile.h"

struct EngHost;

// Creates DataPath(name) empty; on failure shows why and returns false.
bool CreateSweepLog(TextFile& file, const std::string& name, const EngHost& host);
// Closes the file and reports a write that failed on the way.
void CloseSweepLog(TextFile& file, const EngHost& host);
// Closes the log with its report whenever the test ends.
struct SweepLogCloser {
    TextFile& file;
    const EngHost& host;
    ~SweepLogCloser() { CloseSweepLog(file, host); }
};

// The status after a complete run, naming the folder the logs are in.
QString FilesWrittenText();
// Told at the end of a sweep some of whose samples were not measured (their cells are empty).
QString UnmeasuredSamplesText(int unmeasured, int samples);
