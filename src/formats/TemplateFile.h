// The template of a programming file: the format shown by example. As written, only the two
// resistor look-up tables are active (255 in every entry); the lower memory and the device
// settings are commented out with ";" and carry a few example rows.
#pragma once

#include <string>

#include "LutTables.h"
#include "ToolReport.h"

// The whole template of this model, byte for byte.
std::string TemplateText(int deviceVariant);
// One resistor's look-up-table section as the template writes it (the template's entries are all
// 255): the header line, the column heading and the 72 rows.
std::string LookUpTableSection(int table, int resistor, const LutEntries& entries);
// A programming file with the template's title and both look-up-table sections of the model.
std::string LookUpTablesFileText(int deviceVariant, const LutPair& tables);
// The file name the save dialog proposes, without extension: "QV7xTemplate", QV7B "QV7BTemplate".
std::string TemplateSuggestedName(int deviceVariant);
// Writes the template to `path` (its folder is created when missing), one status line before each
// section. Makes no bus traffic.
ToolOutcome RunTemplate(int deviceVariant, const std::string& path, ToolReport& report);
