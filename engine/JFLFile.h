// The archive engine, all of it: include this to use any part. Each header below says what its
// part does; the engine catches nothing, and every failure is an exception (JFLErrors.h).
#pragma once

#include "ArchiveAccess.h"
#include "ArchiveExtraction.h"
#include "DescriptionFile.h"
#include "DirectoryListing.h"
#include "DirectoryPacking.h"
#include "EntryExtraction.h"
#include "FileServices.h"
#include "History.h"
#include "JFLArchive.h"
#include "JFLErrors.h"
#include "JFLFormat.h"
#include "NameEncoding.h"
#include "RLECompressor.h"
#include "Reporting.h"
#include "StringList.h"
#include "StructureCheck.h"
