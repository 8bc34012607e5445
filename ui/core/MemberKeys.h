// Members by key (TMemberKey: the k-th entry bearing a stored name), as the windows act on
// them: found again in a table read afresh, so that a command never acts on a table gone stale,
// and extracted as extract --to writes them. Used on a window's worker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveRows.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/JFLArchive.h"
#include "jfl/NameEncoding.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

// The entries of `archive` that the keys name, in table order. Raises EJFLError naming a key
// the archive no longer holds (the file changed since it was shown).
std::vector<std::int32_t> Resolve(const JFLFile::TJFLArchive& archive,
                                  const std::vector<TMemberKey>& keys);
// The keys of the entries of a table.
std::vector<TMemberKey> KeysOf(const JFLFile::TJFLFileEntries& table,
                               const std::vector<std::int32_t>& entries);

// Opens the archive at `path` (names read as `names`) and writes the members the keys name into
// `folder` as extract --to writes them, reporting to `sinks`; their paths into `written` when
// given. Raises what opening, Resolve and the extraction raise.
JFLFile::TJFLExtracted ExtractMembers(const std::string& path, const JFLFile::TJFLNames& names,
                                      const std::vector<TMemberKey>& keys,
                                      const std::string& folder, const JFLFile::TJFLSinks& sinks,
                                      std::vector<std::string>* written = nullptr);

}  // namespace kelvorn_ui
