/*
 * Keeps one set of output sinks and options in global pointers and lets a scope swap them.
 * TJFLBinding saves the current set, binds its own, and puts the saved one back when it is
 * destroyed, so nested bindings have to end in reverse order. The pointers are borrowed: whatever
 * is bound has to outlive its binding.
 */
#include "jfl/Reporting.h"

namespace JFLFile {

TJFLLogPane* Memo = nullptr;
TJFLProgressBar* Progress = nullptr;
TJFLProgressBar* Progress2 = nullptr;
TJFLMessageBox* JFLMessageBox = nullptr;

namespace {

class TStartOptions final : public TJFLOptions {
  public:
    bool RLECompression() const override { return false; }
    bool CompressOnlyBitmaps() const override { return false; }
    bool GenerateDescription() const override { return false; }
    std::string DescriptionPath() const override { return DefaultDescriptorPath(); }
};

const TStartOptions kStartOptions;
const TJFLOptions* BoundOptions = nullptr;

}  // namespace

void InitJFLMemoBox(TJFLLogPane* M) {
    Memo = M;
}
void InitJFLFileProgress(TJFLProgressBar* P) {
    Progress = P;
}
void InitJFLAdditionalProgress(TJFLProgressBar* P) {
    Progress2 = P;
}
void InitJFLOptions(const TJFLOptions* O) {
    BoundOptions = O;
}
void InitJFLMessageBox(TJFLMessageBox* B) {
    JFLMessageBox = B;
}

TJFLSinks BoundJFLSinks() {
    return {Memo, Progress, Progress2, BoundOptions, JFLMessageBox};
}

void BindJFLSinks(const TJFLSinks& sinks) {
    InitJFLMemoBox(sinks.Log);
    InitJFLFileProgress(sinks.Overall);
    InitJFLAdditionalProgress(sinks.PerFile);
    InitJFLOptions(sinks.Options);
    InitJFLMessageBox(sinks.Messages);
}

// previous_ is filled in the initialiser list, before the body overwrites the globals it is read
// from.
TJFLBinding::TJFLBinding(const TJFLSinks& sinks) : previous_(BoundJFLSinks()) {
    BindJFLSinks(sinks);
}

TJFLBinding::~TJFLBinding() {
    BindJFLSinks(previous_);
}

// Warnings takes the text when set, and Log then gets no copy. With neither set the text is
// dropped.
void Warn(const TJFLSinks& sinks, std::string_view text) {
    if (sinks.Warnings)
        sinks.Warnings->Append(text);
    else if (sinks.Log)
        sinks.Log->Append(text);
}

const TJFLOptions& OptionsOf(const TJFLSinks& sinks) {
    return sinks.Options ? *sinks.Options : kStartOptions;
}

}  // namespace JFLFile
