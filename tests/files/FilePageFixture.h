// The File tab on a simulated board (or on none), its fixed files in a temporary home, and the
// helpers its tests share: the status lines, the files, the chip's memory.
#pragma once

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CQVPropPage_File.h"
#include "EvalBoard.h"
#include "FileText.h"
#include "MemoryMap.h"
#include "SheetFixture.h"
#include "TempHome.h"
#include "WireText.h"

class FilePageTest : public SheetFixture {
  protected:
    void TearDown() override { sheet.reset(); }  // before the board it may be using
    // The sheet for the model, on the File tab, records cleared.
    void OpenFile(int variant = Variant::kQV7A) {
        Open(variant);
        EnterFile();
    }
    // The same with no board at all: the search finds nothing.
    void OpenWithoutBoard(int variant = Variant::kQV7A) {
        noBoard_ = std::make_unique<EvalBoard>(PortMap{});
        app.SetDefaultWeights();
        app.DeviceVariant = variant;
        sheet = std::make_unique<CQVPropertySheet>(PageContext{app, *noBoard_, ui});
        sheet->show();
        EnterFile();
    }
    void EnterFile() {
        ASSERT_EQ(ChooseTab("File"), "File");
        ClearRecords();
    }

    QWidget* Page() { return &sheet->File(); }
    void Click(const char* name) { Find<QPushButton>(Page(), name)->click(); }
    void Tick(std::initializer_list<const char*> boxes) {
        for (const char* name : boxes) Find<QCheckBox>(Page(), name)->setChecked(true);
    }
    // The status box as the person reads it, one entry a line.
    QStringList Status() { return StatusText().split('\n'); }
    QString LastStatusLine() {
        QStringList lines = Status();
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        return lines.isEmpty() ? QString() : lines.back();
    }
    static QString WrittenTo(const std::filesystem::path& path) {
        return QString::fromStdString("Written to " + path.string());
    }
    QString StatusText() { return Find<QPlainTextEdit>(Page(), "status")->toPlainText(); }
    std::string Traffic() { return hw.sim.RequestsText(); }

    std::filesystem::path DumpFile() const { return home.Data() / "QV7Xdump.txt"; }
    std::filesystem::path TemplateFile() const { return home.Data() / "QV7xTemplate.txt"; }
    // A path the save dialog answers with, outside the data folder.
    std::filesystem::path Chosen(const std::string& name) const { return home.Path() / name; }
    void AnswerFileDialog(const std::filesystem::path& path) {
        ui.fileAnswers.push_back(QString::fromStdString(path.string()));
    }
    void CancelFileDialog() { ui.fileAnswers.push_back(QString()); }

    // Loads `text` as a programming file through "Fill Device".
    void Fill(const std::string& text) {
        std::filesystem::path path = home.Path() / "program.txt";
        WriteAll(path, text);
        AnswerFileDialog(path);
        Click("fill");
    }

    TempHome home;

  private:
    std::unique_ptr<EvalBoard> noBoard_;
};
