// lut get and lut set: the resistor look-up tables through the session.
#include <ostream>

#include "CliFormat.h"
#include "CliSession.h"
#include "LutFiles.h"

namespace {

// With --resistor, the choice is that resistor alone; otherwise it is LutChoice's default.
LutChoice Chosen(const CliSession& s) {
    return s.args.resistor ? LutChoice::Only(*s.args.resistor) : LutChoice{};
}

// Builds one object per chosen resistor, holding its table number from LutTableFor and its
// positions copied into a byte vector for Bytes. These are wrapped with the model name.
std::string TablesJson(int variant, const LutPair& tables, const LutChoice& choice) {
    std::string list;
    for (int r = 0; r < kLutResistors; ++r) {
        if (!choice.resistor[r]) continue;
        list += (list.empty() ? "" : ",") +
                JsonObject()
                    .Number("resistor", r)
                    .Number("table", LutTableFor(variant, r))
                    .Bytes("positions", std::vector<uint8_t>(tables[r].begin(), tables[r].end()))
                    .Str();
    }
    return JsonObject().Text("model", ModelListName(variant)).Raw("tables", "[" + list + "]").Str();
}

// The CSV that lut set takes back; one resistor's column alone with --resistor.
std::string TablesCsv(const LutPair& tables, const LutChoice& choice) {
    if (choice.Count() == kLutResistors) return LookUpTablesCsv(tables);
    // When not every resistor is chosen, the single column is resistor 0 if it is chosen,
    // otherwise resistor 1. For example, --resistor 1 gives the header "temperature_c,r1".
    const int r = choice.resistor[0] ? 0 : 1;
    std::string text = "temperature_c,r" + std::to_string(r) + "\n";
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
        text += std::to_string(LutTemperature(e)) + "," + std::to_string(tables[r][e]) + "\n";
    return text;
}

int Get(CliSession& s) {
    // get takes only the action word as its operand, and the set-only --verify is refused.
    if (s.args.operands.size() != 1 || s.args.verify)
        return s.Fail("usage: qv7x lut get [--resistor 0|1] [--json]", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    const LutChoice choice = Chosen(s);
    LutPair tables{};
    Failure failure;
    if (!s.Session().ReadLut(choice, tables, failure)) return s.Fail(failure);
    s.out << (s.args.json ? TablesJson(s.args.variant, tables, choice) + "\n"
                          : TablesCsv(tables, choice));
    return ExitStatus::kDone;
}

int Set(CliSession& s) {
    // set expects "set FILE", so the file is operands[1]. --json has no meaning here.
    if (s.args.operands.size() != 2 || s.args.json)
        return s.Fail("usage: qv7x lut set [--resistor 0|1] [--verify] FILE", ExitStatus::kUsage);
    LutPair tables{};
    LutChoice held;
    // The file is loaded and checked before connecting, so a bad file fails without touching the
    // board. A non-empty reason is the failure text.
    if (std::string why = LoadLookUpTablesFile(s.args.operands[1], s.args.variant, tables, held);
        !why.empty())
        return s.Fail(why);
    LutChoice choice = held;
    // --resistor narrows the write to one resistor, but only if the file holds that resistor's
    // table.
    if (s.args.resistor) {
        const int r = *s.args.resistor;
        if (!held.resistor[r])
            return s.Fail(s.args.operands[1] + " holds no table of resistor " + std::to_string(r));
        choice = LutChoice::Only(r);
    }
    if (!s.Connect()) return ExitStatus::kFailed;
    // Read to put back after a stop; each table's write selects and restores as it goes.
    Failure unread;
    // Whether this read succeeds is ignored; the write goes ahead either way.
    s.Session().SaveTableSelect(unread);
    Failure failure;
    if (!s.Session().WriteLut(tables, choice, s.args.verify, failure)) return s.Fail(failure);
    if (s.args.verbose)
        for (int r = 0; r < kLutResistors; ++r)
            if (choice.resistor[r])
                s.out << LutTableName(s.args.variant, r)
                      << (s.args.verify ? " written and verified\n" : " written\n");
    return ExitStatus::kDone;
}

}  // namespace

int RunLut(CliSession& s) {
    // The first operand is the action; no operands or an unknown action gives the usage error.
    const std::string action = s.args.operands.empty() ? "" : s.args.operands[0];
    if (action == "get") return Get(s);
    if (action == "set") return Set(s);
    return s.Fail("usage: qv7x lut get|set ...", ExitStatus::kUsage);
}
