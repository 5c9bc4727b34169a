#pragma once
// The change list AlterTable fills: one entry per difference between a table
// as the repository defines it and the table on its target, each with a
// status code, the keys and names it concerns, a description for the user
// and the statements (each followed by "{VQ_EOS}") that apply it. The
// deployment engine treats 1024 as "recreate the table", 256 as a drop it
// may refuse, and otherwise runs the entry's statements.
#include <cstdint>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/TargetSql.h"

namespace Orvalin::TargetAccess {

struct structTableChangeList {
    // Status bits; a column entry carries the bits of every change it makes.
    static constexpr std::uint32_t Validates = 0;
    static constexpr std::uint32_t Missing = 1;
    static constexpr std::uint32_t StorageAltered = 4;
    static constexpr std::uint32_t ColumnAdded = 8;
    static constexpr std::uint32_t ColumnRenamed = 16;
    static constexpr std::uint32_t DataTypeChanged = 32;
    static constexpr std::uint32_t NullsChanged = 64;
    static constexpr std::uint32_t DefaultChanged = 128;
    static constexpr std::uint32_t ColumnDropped = 256;
    static constexpr std::uint32_t ColumnRebuilt = 512;
    static constexpr std::uint32_t Recreate = 1024;
    // The column key of a drop entry.
    static constexpr std::uint32_t DropColumnKey = 0xFFFFFFFFu;

    // 0: a table without differences gets the entry "Validate OK.\n".
    std::uint32_t quiet = 0;
    std::int32_t count = 0;
    // Entry i is element i of every array; they grow as entries are added.
    std::vector<std::uint32_t> status;
    std::vector<std::uint32_t> objectKey;
    std::vector<std::uint32_t> columnKey;
    std::vector<CString> name;
    std::vector<CString> description;
    std::vector<TargetSql> ddl;

    // Writes every array at index count (growing them as needed) and counts
    // the entry.
    void Append(std::uint32_t entryStatus, std::uint32_t entryObjectKey, std::uint32_t entryColumnKey,
                const CString& entryName, const CString& entryDescription, const TargetSql& entryDdl)
    {
        const auto at = static_cast<std::size_t>(count < 0 ? 0 : count);
        Put(status, at, entryStatus);
        Put(objectKey, at, entryObjectKey);
        Put(columnKey, at, entryColumnKey);
        Put(name, at, entryName);
        Put(description, at, entryDescription);
        Put(ddl, at, entryDdl);
        count = static_cast<std::int32_t>(at + 1);
    }

private:
    // Each array is grown on its own: the caller may have sized them apart.
    template <typename Value>
    static void Put(std::vector<Value>& values, std::size_t at, const Value& value)
    {
        if (values.size() <= at)
            values.resize(at + 1);
        values[at] = value;
    }
};

}  // namespace Orvalin::TargetAccess
