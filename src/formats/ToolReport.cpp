/*
 * Creates or closes a tool's output file; on failure, it puts a status line and a modal message
 * with the file's error into the report.
 */
#include "ToolReport.h"

#include "TextFile.h"

bool CreateOrTell(TextFile& file, const std::string& path, ToolReport& report) {
    if (file.CreateWithFolder(path)) return true;
    report.AppendStatus("Can't open file.\r\n");
    report.Message(file.Error());
    return false;
}

bool CloseOrTell(TextFile& file, ToolReport& report) {
    if (file.Close()) return true;
    report.AppendStatus("Can't write file.\r\n");
    // The message tells the reader that the partial output is kept.
    report.Message(file.Error() + "\nWhat was written before stays in the file.");
    return false;
}
