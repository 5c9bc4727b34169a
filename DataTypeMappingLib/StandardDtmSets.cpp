/*
 * Looks up the built-in mapping sets in one constant table of keys and names, and moves whole sets
 * between the in-memory model and a file reader or writer. A lookup hands back only a key and a
 * name; the conversions come from the set's file, whose path is built from folder and name.
 * Standard sets and other files are read by the same routine, which turns file entries into model
 * entries one by one. The table is the only state shared here and is never changed; reader, writer
 * and cancel flag belong to the caller.
 */
#include "DataTypeMappingLib/StandardDtmSets.h"

#include <filesystem>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin::DataTypeMapping {

namespace {

// Repositories store these keys: they never change. -21, -22, -34 and -37
// belong to no set.
const std::vector<DtmSetId> StandardSets = {
    {-1, L"Standard SQL Server to SQL Server"},
    {-2, L"Standard SQL Server to Oracle"},
    {-3, L"Standard SQL Server to Teradata"},
    {-4, L"Standard SQL Server to DB2"},
    {-32, L"Standard SQL Server to Netezza"},
    {-5, L"Standard Oracle to SQL Server"},
    {-6, L"Standard Oracle to Oracle"},
    {-7, L"Standard Oracle to Teradata"},
    {-8, L"Standard Oracle to DB2"},
    {-33, L"Standard Oracle to Netezza"},
    {-9, L"Standard Teradata to SQL Server"},
    {-10, L"Standard Teradata to Oracle"},
    {-11, L"Standard Teradata to Teradata"},
    {-12, L"Standard Teradata to DB2"},
    {-13, L"Standard DB2 to SQL Server"},
    {-14, L"Standard DB2 to Oracle"},
    {-15, L"Standard DB2 to Teradata"},
    {-16, L"Standard DB2 to DB2"},
    {-35, L"Standard DB2 to Netezza"},
    {-17, L"Standard Other to SQL Server"},
    {-18, L"Standard Other to Oracle"},
    {-19, L"Standard Other to Teradata"},
    {-20, L"Standard Other to DB2"},
    {-38, L"Standard Other to Netezza"},
    {-38, L"Standard Other to ANSI"},
    {-31, L"Standard Netezza to Netezza"},
    {-23, L"Standard File to SQL Server"},
    {-24, L"Standard File to Oracle"},
    {-25, L"Standard File to Teradata"},
    {-26, L"Standard File to DB2"},
    {-36, L"Standard File to Netezza"},
    {-36, L"Standard File to ANSI"},
    {-27, L"Standard FoxPro to SQL Server"},
    {-28, L"Standard FoxPro to Oracle"},
    {-29, L"Standard FoxPro to Teradata"},
    {-30, L"Standard FoxPro to DB2"},
    {-39, L"Standard Other to Other"},
    {-40, L"Standard Hive to Hive"},
    {-41, L"Standard Greenplum to Greenplum"},
    {-42, L"Standard Other to Greenplum"},
    {-43, L"Standard File to Greenplum"},
    {-44, L"Standard PDW to PDW"},
    {-45, L"Standard File to PDW"},
    {-46, L"Standard Other to PDW"},
    {-47, L"Standard Other to Hive"},
    {-48, L"Standard File to Hive"},
    {-49, L"Standard Other to Tabular"},
    {-50, L"Standard SQL Server to Teradata TPT"},
    {-51, L"Standard Oracle to Teradata TPT"},
};

}  // namespace

const std::vector<DtmSetId>& GetStandardDtmSets()
{
    // Hands out the table itself, not a copy, so the reference stays good for as long as the
    // program's static objects live.
    return StandardSets;
}

std::optional<DtmSetId> FindStaticDtmSetByName(const std::wstring& name)
{
    // The result carries the table's own spelling: "standard db2 to db2" gives {-16, "Standard DB2
    // to DB2"}.
    for (const auto& set : StandardSets)
        if (EqualsIgnoreAsciiCase(set.name, name))
            return set;
    return std::nullopt;
}

std::optional<DtmSetId> FindStaticDtmSetByKey(std::int32_t key)
{
    // Key -36 gives "Standard File to Netezza"; "Standard File to ANSI", which shares the key, can
    // be reached only by name.
    for (const auto& set : StandardSets)
        if (set.key == key)
            return set;
    return std::nullopt;
}

std::wstring StandardDtmSetFilePath(const std::wstring& folder, const std::wstring& name)
{
    // The name goes in unchanged, so on a file system that tells letter case apart the file must
    // be spelled as in the table.
    return JoinPath(folder, name + L".xml");
}

std::optional<DtmSetReadOnly> LoadStaticDtmSet(const DtmSetId& id, IDtmSetFileReader& reader,
                                               const std::wstring& folder, const std::atomic<bool>& cancelFlag)
{
    // Key and name together, so that each of two sets sharing a key is found.
    for (const auto& set : StandardSets)
        if (set.key == id.key && set.name == id.name)
            return LoadDtmSetFromFile(reader, StandardDtmSetFilePath(folder, set.name), set.key, cancelFlag);
    // An id with the right key but a name in other letter case also ends here, and the reader has
    // not been touched.
    return std::nullopt;
}

bool StaticDtmSetFileExists(const std::wstring& folder, std::int32_t key)
{
    const auto set = FindStaticDtmSetByKey(key);
    // An unknown key answers true without a look at the disk, so true alone does not prove that a
    // file is there.
    if (!set)
        return true;
    // For key -38 the file looked for is "Standard Other to Netezza.xml"; the ANSI set's file is
    // not examined.
    return std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(StandardDtmSetFilePath(folder, set->name))));
}

DtmSetReadOnly LoadDtmSetFromFile(IDtmSetFileReader& reader, const std::wstring& path, std::int32_t key,
                                  const std::atomic<bool>& cancelFlag)
{
    // Load must come before the getters, which read what it leaves in the reader.
    reader.Load(path, cancelFlag);
    // Catches a cancel that came after the reader's last look at the flag.
    ThrowIfCancelled(cancelFlag);
    std::wstring name = reader.GetName();
    DtmDescriptionAndNullPolicy description = reader.GetDescriptionAndNullPolicy();
    const std::vector<DtmFileEntry> fileEntries = reader.GetEntries();
    CancellationCheck cancellation(cancelFlag);
    std::vector<DtmEntry> entries;
    entries.reserve(fileEntries.size());
    for (const auto& fileEntry : fileEntries) {
        cancellation.Check();
        // Builds the patterns of the entry, so a bad one throws here and no partial set is
        // returned.
        entries.push_back(DtmEntry::FromFileEntry(fileEntry));
    }
    // The key is the caller's; the reader is not asked for one.
    return DtmSetReadOnly({key, std::move(name)}, std::move(description.description), description.nullPolicy,
                          std::move(entries));
}

void WriteDtmSetToFile(IDtmSetFileWriter& writer, const std::wstring& path, const DtmSetReadOnly& set,
                       const std::atomic<bool>& cancelFlag)
{
    writer.SetName(set.Name());
    writer.SetDescription(set.Description());
    // A policy outside the named ones goes out as "AllowNulls".
    writer.SetNullPolicy(NullPolicyToText(set.NullPolicy()));
    CancellationCheck cancellation(cancelFlag);
    std::vector<DtmFileEntry> fileEntries;
    fileEntries.reserve(set.Entries().size());
    for (const auto& entry : set.Entries()) {
        cancellation.Check();
        fileEntries.push_back(entry.ToFileEntry());
    }
    // All entries are converted before the first is handed over, so a cancel in the loop leaves
    // the writer without entries.
    writer.AddEntries(fileEntries);
    // The only call given the path, so a failure before it cannot touch a file there.
    writer.Save(path, cancelFlag);
}

}  // namespace Orvalin::DataTypeMapping
