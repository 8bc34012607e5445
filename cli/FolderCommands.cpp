/*
 * Searches a folder's archives for members (find) or for names that several archives share
 * (duplicates). AddFolderCommands fills the request while CLI11 parses, and RunFolderRequest then
 * runs Find or Duplicates. Find gets its results archive by archive through sinks, while
 * Duplicates gets one finished result. Both print a table or a TJsonDocument on `out` and a
 * summary on `err`. Both return kExitUsage if something could not be read, else kExitFailure if
 * nothing was found.
 */
#include "FolderCommands.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "Commands.h"
#include "Output.h"
#include "TextTable.h"
#include "jfl/FolderDuplicates.h"
#include "jfl/FolderSearch.h"
#include "jfl/JFLErrors.h"
#include "jfl/NameEncoding.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_cli {

const char* const kFolderCommandsHelp =
    "  find      look in every .jfl archive under DIR (its subfolders too) for the members\n"
    "            whose name matches a PATTERN (as extract --to reads them; none: every\n"
    "            member) and, with --text or --hex, whose content holds those bytes: one\n"
    "            line each with the archive (relative to DIR), #N, the name, the length and\n"
    "            the offset of the first hit; an archive that cannot be read is named on\n"
    "            standard error, and the others are still searched\n"
    "  duplicates  print the member names that more than one archive under DIR holds,\n"
    "            one line per copy; copies with one group number hold the same bytes\n";

const char* const kFolderOptionsHelp =
    "  --text TEXT         find: members whose content holds TEXT, in the code page --names\n"
    "                      gives (UTF-8 without it)\n"
    "  --hex HEX           find: members whose content holds the bytes HEX spells, e.g.\n"
    "                      \"DE AD BE EF\"\n";

namespace {

using Json = nlohmann::ordered_json;
using JFLFile::Plural;
using JFLFile::ShowJFLPath;

// The bytes to find, in the names' code page for --text.
std::string SoughtBytes(const TRequest& r) {
    // r.Hex already holds raw bytes, converted by the parser's callback. The caller must make sure
    // that one of the two options is set, because r.Text is read unchecked below.
    if (r.Hex) return *r.Hex;
    try {
        return JFLFile::JFLTextBytes(*r.Text, JFLFile::BoundJFLNames());
    } catch (const JFLFile::EJFLError& e) {
        // Puts the option's name before the engine's message, so the user sees which argument
        // could not be converted.
        throw ECliError(std::string("--text ") + e.what());
    }
}

// Writes the text by its length and adds no newline; the JSON pieces bring their own.
void Put(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

// The value as one JSON document's part would show it: indented by two for each level, in
// ASCII, its lines after the first `depth` levels in.
std::string Dumped(const Json& value, int depth) {
    // The `true` asks for ASCII output. dump throws on a string that is not valid UTF-8, so stored
    // names go into the JSON as raw bytes only in hex.
    std::string text = value.dump(2, ' ', true), indented;
    const std::string margin(static_cast<std::size_t>(2 * depth), ' ');
    // Line breaks inside strings are escaped by dump, so each '\n' met here is layout. At depth 2
    // the margin is four spaces: a key that dump indents by two ends up six in. The first line
    // gets no margin because the caller has already placed it.
    for (const char c : text) {
        indented += c;
        if (c == '\n') indented += margin;
    }
    return indented;
}

// A document {"folder": ..., LIST: [...], "unreadable": [...]} written as it comes, element by
// element, so that a folder of many members is never held whole: what find --json and
// duplicates --json print.
class TJsonDocument {
  public:
    // Writes the head of the document at once. `list` goes in unescaped, so it must be a plain key
    // such as "matches" or "names".
    TJsonDocument(std::FILE* out, const std::string& folder, const char* list) : out_(out) {
        Put(out_,
            "{\n  \"folder\": " + Dumped(ShowJFLPath(folder), 1) + ",\n  \"" + list + "\": [");
    }
    // The comma goes before an element and not after it, so no call needs to know whether it is
    // the last.
    void Add(const Json& element) {
        Put(out_, (empty_ ? "\n    " : ",\n    ") + Dumped(element, 2));
        empty_ = false;
    }
    // To be called once, after the last Add; there is no destructor that closes the document. With
    // no elements the bracket closes right behind the opening one, giving "[]".
    void End(const std::vector<JFLFile::TJFLUnreadable>& unreadable) {
        Json list = Json::array();
        for (const JFLFile::TJFLUnreadable& u : unreadable)
            list.push_back({{"archive", ShowJFLPath(u.Archive)}, {"error", ShowJFLPath(u.Error)}});
        Put(out_, std::string(empty_ ? "]" : "\n  ]") + ",\n  \"unreadable\": " + Dumped(list, 1) +
                      "\n}\n");
    }

  private:
    // Borrowed: the class writes to the stream but does not close it.
    std::FILE* out_;
    // True until the first Add; it decides both the comma and the form of the closing bracket.
    bool empty_ = true;
};

// Added as an extra last cell without a heading, only on the rows it applies to.
constexpr const char* kEndedEarlyMark = "data ends early";

// A row of find's table, as little as it takes to print it once every archive is read.
struct TFoundRow {
    // A number in place of the path, so many rows from one archive share a single string.
    std::size_t Archive;  // in the archives met
    std::int32_t Index;
    std::string Name;  // Printable
    // FirstHit is shown only when content was searched for.
    std::int64_t Length, FirstHit;
    bool EndedEarly;
};

// JSON elements are written while the search runs, but table rows are collected first and printed
// at the end.
int Find(const TRequest& r, std::FILE* out, std::FILE* err) {
    JFLFile::TJFLFolderQuery query;
    query.Patterns = r.Patterns;
    // Content stays unset without --text or --hex, and the query then goes by name alone.
    if (r.Text || r.Hex) query.Content = SoughtBytes(r);
    const bool content = query.Content.has_value();
    std::optional<TJsonDocument> json;
    if (r.Json) json.emplace(out, r.Dir, "matches");
    std::vector<std::string> archives;  // the archives read, relative to the folder
    std::vector<TFoundRow> rows;
    std::vector<JFLFile::TJFLUnreadable> unreadable;
    std::int64_t found = 0, holding = 0;
    JFLFile::TJFLFolderSearchSinks sinks;
    sinks.Archive = [&](const JFLFile::TJFLFolderArchive& a,
                        std::vector<JFLFile::TJFLFoundMember>&& members) {
        // Recorded even when no member matched: the summary needs the total, and the rows added
        // below refer to this archive as size() - 1.
        archives.push_back(a.Relative);
        if (members.empty()) return;
        // Counts archives with at least one match, for a summary such as "Found 5 members in 2 of
        // 9 archives".
        ++holding;
        found += static_cast<std::int64_t>(members.size());
        for (const JFLFile::TJFLFoundMember& m : members) {
            // JSON carries the name twice, as text to show and as the stored bytes in hex, so a
            // name that is not plain text can still be told exactly. first_hit is null when no
            // content was sought.
            if (json)
                json->Add({
                    {"archive", ShowJFLPath(a.Relative)},
                    {"index", m.Index},
                    {"name", m.Shown.Text},
                    {"name_hex", JFLFile::HexBytes(m.StoredName, "")},
                    {"length", m.Length},
                    {"first_hit", content ? Json(m.FirstHit) : Json(nullptr)},
                });
            else
                rows.push_back({archives.size() - 1, m.Index, Printable(m.Name), m.Length,
                                m.FirstHit, m.EndedEarly});
        }
    };
    // Called while the search goes on. The record is kept for the end of the JSON and for the exit
    // code, and `out` is flushed so that the error line does not overtake results already written.
    sinks.Unreadable = [&](const JFLFile::TJFLUnreadable& u) {
        unreadable.push_back(u);
        std::fflush(out);
        PutLine(err, "kelvorn-cli: " + u.Error);
    };
    JFLFile::FindInJFLFolder(r.Dir, query, JFLFile::BoundJFLNames(), sinks);

    if (json) {
        // The document is closed even when nothing matched; the table is left out entirely in that
        // case.
        json->End(unreadable);
    } else if (!rows.empty()) {
        std::vector<TTableColumn> columns = {
            {"Archive", false}, {"Index", true}, {"Name", false}, {"Length", true}};
        if (content) columns.push_back({"First hit", true});
        std::vector<std::string> shownArchives;
        // Made printable once per archive, since many rows may show the same path.
        for (const std::string& a : archives) shownArchives.push_back(Printable(a));
        PrintTable(
            columns, rows.size(),
            [&](std::size_t i) {
                const TFoundRow& f = rows[i];
                std::vector<std::string> row = {shownArchives[f.Archive],
                                                JFLFile::Concat("#", f.Index), f.Name,
                                                JFLFile::Concat(f.Length)};
                if (content) row.push_back(JFLFile::Concat(f.FirstHit));
                if (f.EndedEarly) row.push_back(kEndedEarlyMark);
                return row;
            },
            out);
    }
    std::fflush(out);
    std::string summary =
        "Found " + Plural(found, "member", "members") + JFLFile::Concat(" in ", holding, " of ") +
        Plural(static_cast<std::int64_t>(archives.size()), "archive", "archives") + " under " +
        Quoted(r.Dir);
    if (!unreadable.empty())
        summary += JFLFile::Concat(", ", unreadable.size(), " could not be read");
    PutLine(err, summary);
    // Comes before the test for matches: with an unreadable archive the answer may be incomplete,
    // so even a search that found members returns kExitUsage.
    if (!unreadable.empty()) return kExitUsage;
    return found == 0 ? kExitFailure : kExitSuccess;
}

// The whole result is at hand before printing starts, so the unreadable archives are named first,
// ahead of the table or JSON.
int Duplicates(const TRequest& r, std::FILE* out, std::FILE* err) {
    const JFLFile::TJFLDuplicates d = JFLFile::FindJFLDuplicates(r.Dir, JFLFile::BoundJFLNames());
    for (const JFLFile::TJFLUnreadable& u : d.Unreadable) PutLine(err, "kelvorn-cli: " + u.Error);
    if (r.Json) {
        TJsonDocument json(out, r.Dir, "names");
        for (const JFLFile::TJFLDuplicateName& n : d.Names) {
            Json copies = Json::array();
            // A copy names its archive by index into d.Archives, here and in the table.
            for (const JFLFile::TJFLCopy& c : n.Copies)
                copies.push_back({{"archive", ShowJFLPath(d.Archives[c.Archive].Relative)},
                                  {"index", c.Index},
                                  {"length", c.Length},
                                  {"group", c.Group}});
            json.Add({{"name", n.Shown.Text},
                      {"name_hex", JFLFile::HexBytes(n.StoredName, "")},
                      {"copies", std::move(copies)}});
        }
        json.End(d.Unreadable);
    } else if (!d.Names.empty()) {
        // Every copy's row: its name's place and its own among the name's copies.
        std::vector<std::pair<std::size_t, std::size_t>> copies;
        // Flattens names and copies into table rows. With two copies of the first name and three
        // of the second there are five rows, and row 3 is the pair (1, 1): the second name's
        // second copy.
        for (std::size_t n = 0; n < d.Names.size(); ++n)
            for (std::size_t c = 0; c < d.Names[n].Copies.size(); ++c) copies.emplace_back(n, c);
        PrintTable(
            {{"Name", false},
             {"Archive", false},
             {"Index", true},
             {"Length", true},
             {"Group", true}},
            copies.size(),
            [&](std::size_t i) {
                const JFLFile::TJFLDuplicateName& n = d.Names[copies[i].first];
                const JFLFile::TJFLCopy& c = n.Copies[copies[i].second];
                std::vector<std::string> row = {
                    Printable(n.Name), Printable(d.Archives[c.Archive].Relative),
                    JFLFile::Concat("#", c.Index), JFLFile::Concat(c.Length),
                    JFLFile::Concat(c.Group)};
                if (c.EndedEarly) row.push_back(kEndedEarlyMark);
                return row;
            },
            out);
    }
    std::fflush(out);
    // Counts the names whose copies do not all hold the same bytes.
    const auto differing =
        std::count_if(d.Names.begin(), d.Names.end(),
                      [](const JFLFile::TJFLDuplicateName& n) { return !n.Same(); });
    // The archives read (what could not be read may be a folder too).
    std::int64_t read = static_cast<std::int64_t>(d.Archives.size());
    // d.Archives may list archives that failed to read, so these are taken off by path. A folder
    // that could not be read matches no archive and takes off nothing: nine archives with one bad
    // archive and one bad folder leave eight.
    for (const JFLFile::TJFLUnreadable& u : d.Unreadable)
        read -= std::count_if(
            d.Archives.begin(), d.Archives.end(),
            [&](const JFLFile::TJFLFolderArchive& a) { return a.Relative == u.Archive; });
    std::string summary =
        "Found " + Plural(static_cast<std::int64_t>(d.Names.size()), "name", "names") +
        " held by more than one of " + Plural(read, "archive", "archives") + " under " +
        Quoted(r.Dir) + JFLFile::Concat(", ", differing, " with copies that differ");
    if (!d.Unreadable.empty())
        summary += JFLFile::Concat(", ", d.Unreadable.size(), " could not be read");
    PutLine(err, summary);
    // As in Find, something unreadable outweighs both other outcomes.
    if (!d.Unreadable.empty()) return kExitUsage;
    return d.Names.empty() ? kExitFailure : kExitSuccess;
}

}  // namespace

void AddFolderCommands(CLI::App& app, TRequest& r,
                       const std::function<void(CLI::App*)>& withNames) {
    CLI::App* find = app.add_subcommand("find");
    find->add_option("DIR", r.Dir)->required();
    find->add_option("PATTERN", r.Patterns);
    CLI::Option* text = find->add_option("--text", r.Text);
    CLI::Option* hex = find->add_option("--hex", r.Hex);
    // Giving both is a usage error, so SoughtBytes never has to choose between them.
    text->excludes(hex);
    find->add_flag("--json", r.Json);
    withNames(find);
    find->callback([&r] {
        // Refused while parsing, before an archive is opened.
        if (r.Text && r.Text->empty()) throw CLI::ValidationError("--text", "no text to find");
        if (r.Hex) {
            try {
                // Overwrites the digits with the bytes they spell, so "DE AD" becomes two bytes.
                // Code that runs after parsing must not convert the field again.
                r.Hex = JFLFile::JFLBytesOfHex(*r.Hex);
            } catch (const std::invalid_argument& e) {
                // Turned into a CLI11 error, so bad digits are reported as a usage error against
                // --hex.
                throw CLI::ValidationError("--hex", e.what());
            }
        }
        r.Command = TCommand::Find;
    });

    CLI::App* duplicates = app.add_subcommand("duplicates");
    duplicates->add_option("DIR", r.Dir)->required();
    duplicates->add_flag("--json", r.Json);
    withNames(duplicates);
    duplicates->callback([&r] { r.Command = TCommand::Duplicates; });
}

int RunFolderRequest(const TRequest& r, std::FILE* out, std::FILE* err) {
    // Whatever is not Find runs as Duplicates; RunRequest sends only these two commands here.
    return r.Command == TCommand::Find ? Find(r, out, err) : Duplicates(r, out, err);
}

}  // namespace kelvorn_cli
