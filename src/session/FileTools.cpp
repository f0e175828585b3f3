/*
 * Runs the file tools for a front end. It checks that a target file's folder exists, and wraps the
 * front end's report in a ToolWatch that keeps every message and marks dry-run sections.
 * ProgramFromFile programs the chip through ProgramLoader from a file or from standard input. It
 * then turns the loader's per-section codes and the messages the watch kept into a Failure.
 */
#include "FileTools.h"

#include <cstdio>
#include <filesystem>

#include "LineReader.h"
#include "ProgramLoader.h"

bool FolderOfExists(const std::string& path, Failure& failure) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent, which is the current folder. is_directory reports its
    // error through ec, so a parent that cannot be examined counts as missing.
    if (parent.empty() || std::filesystem::is_directory(parent, ec)) return true;
    return failure.Set(Fault::kFile, "can't create " + path + ": no such folder");
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void ToolWatch::ReplaceStatus(std::string_view text) {
    if (inner_) inner_->ReplaceStatus(text);
}

void ToolWatch::AppendStatus(std::string_view text) {
    // Without its board the dump would write zeros: that is no dump, and nothing more of it is
    // told as if it were one.
    if (text.starts_with("Eval board not found.")) blank = true;
    // "Parsing Table 2...": the loader begins a section.
    constexpr std::string_view kParsing = "Parsing ";
    // From "Parsing Table 2..." the section name is "Table 2", the text between the prefix and the
    // first "...". Without "...", find gives npos and the name runs to the end of the text.
    if (dryRun_ && text.starts_with(kParsing))
        dryRun_->Section(
            std::string(text.substr(kParsing.size(), text.find("...") - kParsing.size())));
    if (inner_ && !blank) inner_->AppendStatus(text);
}

void ToolWatch::Message(const std::string& text) {
    messages.push_back(text);
    if (inner_) inner_->Message(text);
}

void ToolWatch::Busy(bool busy) {
    if (inner_) inner_->Busy(busy);
}

bool ToolWatch::StopRequested() { return stop_.Requested(); }

void ToolWatch::Progress(size_t done, size_t total, std::string_view unit, double partOfNext) {
    if (inner_) inner_->Progress(done, total, unit, partOfNext);
}

bool ProgramFromFile(ChipBus& bus, int variant, const std::string& path, ToolWatch& report,
                     std::vector<std::string>& written, Failure& failure) {
    ProgramLoader loader(bus, variant, report);
    loader.Begin();
    const bool fromStdin = path == "-";
    const std::string source = fromStdin ? std::string("standard input") : path;
    // The failure text is the loader's last message, with its first letter lower-cased, or "can't
    // read <source>" when it reported nothing.
    auto told = [&] {
        return report.messages.empty() ? "can't read " + source
                                       : FileFailureText(report.messages.back());
    };
    if (fromStdin) {
        LineReader lines(stdin);
        loader.Load(lines, source);
    } else if (!loader.LoadFile(path)) {
        return failure.Set(Fault::kFile, told());
    }
    written.clear();
    for (const ProgramLoader::SectionOutcome& o : loader.Outcomes())
        if (o.code == 0) written.push_back(o.name);
    // Every failure below carries the list of written sections; it is reset only when no section
    // failed.
    failure.written = written;
    if (loader.ReadFailed()) return failure.Set(Fault::kFile, told());
    if (loader.Outcomes().empty())
        return failure.Set(Fault::kFileFormat, "no section in " + source);
    if (loader.FirstError() == 0) {
        failure.written.reset();
        return true;
    }
    for (const ProgramLoader::SectionOutcome& o : loader.Outcomes())
        if (o.code != 0) {
            failure.section = o.name;
            failure.number = o.code;
            break;
        }
    // The first message that names an error number becomes the text; without one, the text is
    // built from the first faulty section's code.
    for (const std::string& m : report.messages)
        if (m.starts_with("Error #") || m.starts_with("Communication Error #"))
            return failure.Set(Fault::kFileFormat, m);
    return failure.Set(Fault::kFileFormat, "Error #" + std::to_string(failure.number));
}
