// A ToolReport that keeps the status text and the messages, for tests of the file tools.
#pragma once

#include <string>
#include <vector>

#include "ToolReport.h"

struct RecordingReport : ToolReport {
    void ReplaceStatus(std::string_view text) override { status = text; }
    void AppendStatus(std::string_view text) override { status += text; }
    void Message(const std::string& text) override { messages.push_back(text); }
    void Busy(bool busy) override { busyChanges += busy ? "+" : "-"; }

    std::string status;
    std::vector<std::string> messages;
    std::string busyChanges;
};
