// The template of a programming file: the format shown by example. As written, only the two
// resistor look-up tables are active (255 in every entry); the lower memory and the device
// settings are commented out with ";" and carry a few example rows.
#pragma once

#include <string>

#include "ToolReport.h"

// The whole template of this model, byte for byte.
std::string TemplateText(int deviceVariant);
// The file name the save dialog proposes, without extension: "QV7xTemplate", QV7B "QV7BTemplate".
std::string TemplateSuggestedName(int deviceVariant);
// Writes the template to `path` (its folder is created when missing), one status line before each
// section. Makes no bus traffic.
ToolOutcome RunTemplate(int deviceVariant, const std::string& path, ToolReport& report);
