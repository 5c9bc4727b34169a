#pragma once
// The standard data type mapping sets that ship with the product, known here
// by key and name; their conversions are only ever read from their files,
// one per set, named after the set with ".xml" appended, in a folder the
// caller names. Also the routines that move a whole set through a set file
// reader or writer, for files of any name.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataTypeMappingLib/DtmModel.h"
#include "DataTypeMappingLib/DtmSetXmlFile.h"

namespace Orvalin::DataTypeMapping {

// The 49 standard sets in table order. Keys -38 and -36 each belong to two
// sets; a lookup by key finds the first of them.
const std::vector<DtmSetId>& GetStandardDtmSets();

// The first set whose name equals the given one, letter case aside.
std::optional<DtmSetId> FindStaticDtmSetByName(const std::wstring& name);
std::optional<DtmSetId> FindStaticDtmSetByKey(std::int32_t key);

// The file of a standard set in the folder: "<folder>/<name>.xml".
std::wstring StandardDtmSetFilePath(const std::wstring& folder, const std::wstring& name);

// The standard set with exactly this key and name (case included), read from
// its file in the folder; nothing when the table has no such set.
std::optional<DtmSetReadOnly> LoadStaticDtmSet(const DtmSetId& id, IDtmSetFileReader& reader,
                                               const std::wstring& folder, const std::atomic<bool>& cancelFlag);

// True for a key of no standard set; otherwise whether the file of the first
// set with the key exists in the folder. A path that cannot be examined
// fails with the file system's error.
bool StaticDtmSetFileExists(const std::wstring& folder, std::int32_t key);

// The set in the file at the path, given the key (0 for a file that is to
// become a new custom set). Fails with "Operation has been cancelled" once
// the flag is set, and with the reader's and the patterns' failures.
DtmSetReadOnly LoadDtmSetFromFile(IDtmSetFileReader& reader, const std::wstring& path, std::int32_t key,
                                  const std::atomic<bool>& cancelFlag);

// Writes the set through the writer and saves it at the path. A cancel seen
// before the file takes the name fails the call, the old file as it was;
// once the file has taken it, the call ends well whatever cancel comes.
void WriteDtmSetToFile(IDtmSetFileWriter& writer, const std::wstring& path, const DtmSetReadOnly& set,
                       const std::atomic<bool>& cancelFlag);

}  // namespace Orvalin::DataTypeMapping
