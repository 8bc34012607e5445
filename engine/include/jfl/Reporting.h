// How the engine reaches its user: a log pane, progress bars, the options state and a
// message box. These are the engine's own small interfaces; the windows, the command line
// and the tests each plug in their own. A null sink is simply not listening, and the engine
// then spends nothing on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace JFLFile {

// The log pane: the engine only ever appends whole lines.
class TJFLLogPane {
  public:
    virtual ~TJFLLogPane() = default;
    virtual void Append(std::string_view line) = 0;
};

// A progress bar: minimum, maximum and position, all signed 32-bit.
class TJFLProgressBar {
  public:
    virtual ~TJFLProgressBar() = default;
    virtual void SetMin(std::int32_t value) = 0;
    virtual void SetMax(std::int32_t value) = 0;
    virtual void SetPosition(std::int32_t value) = 0;
    virtual std::int32_t Position() const = 0;
};

// The options state, read at the moment the engine needs each value; never written.
class TJFLOptions {
  public:
    virtual ~TJFLOptions() = default;
    virtual bool RLECompression() const = 0;
    virtual bool CompressOnlyBitmaps() const = 0;
    virtual bool GenerateDescription() const = 0;
    virtual std::string DescriptionPath() const = 0;
};

// A modal message: shows one text and returns when the user has closed it.
class TJFLMessageBox {
  public:
    virtual ~TJFLMessageBox() = default;
    virtual void Show(std::string_view text) = 0;
};

// Everything one command reports to and reads from: its log pane, its overall and per-file
// bars, the options state and the message box. Every engine operation takes the sinks it
// reports to; a null one is nobody listening there.
struct TJFLSinks {
    TJFLLogPane* Log = nullptr;
    TJFLProgressBar* Overall = nullptr;
    TJFLProgressBar* PerFile = nullptr;
    const TJFLOptions* Options = nullptr;
    TJFLMessageBox* Messages = nullptr;
    // Lines the user must see whatever else is shown, beside a command that still succeeds (a
    // change that its history could not record): kelvorn-cli's standard error, a window's
    // status bar. None: they go to the log pane.
    TJFLLogPane* Warnings = nullptr;
};

// Tells the user `text` through the sinks' warnings, or their log pane when none listens there.
void Warn(const TJFLSinks& sinks, std::string_view text);

// The sinks' options state; without one, the start values (everything off, the default
// description path).
const TJFLOptions& OptionsOf(const TJFLSinks& sinks);

// ---- The bound sinks: what the default archive's routines (JFLFile.h) report to ----
extern TJFLLogPane* Memo;           // the log pane
extern TJFLProgressBar* Progress;   // the overall bar
extern TJFLProgressBar* Progress2;  // the per-file bar (packing only)
extern TJFLMessageBox* JFLMessageBox;

// Bound before each command; bindings last until the next one.
void InitJFLMemoBox(TJFLLogPane* M);
void InitJFLFileProgress(TJFLProgressBar* P);
void InitJFLAdditionalProgress(TJFLProgressBar* P);
// The options state and the message box, bound once by the program that hosts the engine.
void InitJFLOptions(const TJFLOptions* O);
void InitJFLMessageBox(TJFLMessageBox* B);

// The sinks bound now.
TJFLSinks BoundJFLSinks();
// Binds all five (a null one: nothing listening there).
void BindJFLSinks(const TJFLSinks& sinks);

// Binds the given sinks for the life of the object and puts back what was bound before when
// it goes, whichever way the scope ends, so no binding outlives the objects it points at.
class TJFLBinding {
  public:
    explicit TJFLBinding(const TJFLSinks& sinks);
    ~TJFLBinding();
    TJFLBinding(const TJFLBinding&) = delete;
    TJFLBinding& operator=(const TJFLBinding&) = delete;

  private:
    TJFLSinks previous_;
};

// The description file path the options start with: "c:\temp\descriptor.txt" on Windows,
// the same name in the temporary directory elsewhere (defined by the platform layer).
std::string DefaultDescriptorPath();
// The folder the main window's path fields start with: "D:\temp\2\fron1" on Windows, the
// same names below the temporary directory elsewhere (defined by the platform layer).
std::string DefaultWorkFolder();

}  // namespace JFLFile
