#include "jfl/DescriptionFile.h"

#include <algorithm>

#include "Collation.h"
#include "LogLine.h"
#include "jfl/JFLArchive.h"

namespace JFLFile {

namespace {

// Bisection over the list in its current, unsorted order: the lookup the suggested names have
// always been made with. Which equal names it meets depends on where they stand.
int Probe(const TStringList& list, const std::string& s) {
    int low = 0, high = static_cast<int>(list.size()) - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = CompareTextLocale(list[static_cast<std::size_t>(mid)], s);
        if (c < 0)
            low = mid + 1;
        else if (c > 0)
            high = mid - 1;
        else
            return mid;
    }
    return -1;
}

}  // namespace

TStringList UnifyFileNames(const TJFLArchive& archive) {
    const std::int32_t count = archive.Count();
    TStringList list;
    list.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) list.push_back(archive.EntryName(i));

    std::uint64_t counter = 0;  // shared by the whole pass, never reset
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = archive.EntryName(i);
        const int found = Probe(list, name);
        if (found < 0 || found == i) continue;
        std::string candidate = Concat(counter, "_", name);
        while (Probe(list, candidate) >= 0) candidate = Concat(++counter, "_", name);
        list[static_cast<std::size_t>(i)] = candidate;
    }
    return list;
}

bool CreateJFLDescriptionInText(const TJFLArchive& archive, const std::string& FileName) {
    TTextFile file(FileName);
    file.WriteLine(
        "# This line is a comment. This file is a header description file of the JFL file. #");
    file.WriteLine("# This file can be used for ordering of the filenames. #");
    file.WriteLine("# Do not edit manually, unless you know, what you are doing ! #");
    const TStringList suggested = UnifyFileNames(archive);
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        const TJFLFileEntry& e = archive.Entries()[static_cast<std::size_t>(i)];
        file.WriteLine(Concat("Original filename:", archive.EntryName(i)));
        file.WriteLine(Concat("Suggested filename:", suggested[static_cast<std::size_t>(i)]));
        file.WriteLine(Concat("Offset:", e.Offset));
        file.WriteLine(Concat("Size:", e.Size));
        file.WriteLine(Concat("Hlam0:", e.Hlam0));
        file.WriteLine(Concat("Hlam1:", e.Hlam1));
    }
    file.Close();
    return true;
}

void DescriptionGenerator(const TJFLArchive& archive, const TJFLSinks& sinks) {
    const TJFLOptions& options = OptionsOf(sinks);
    if (options.GenerateDescription())
        CreateJFLDescriptionInText(archive, options.DescriptionPath());
}

}  // namespace JFLFile
