// The target operations' repository reads of the objects of a loop, read at
// once for the object snapshot: the indexes' headers and column rows, and
// the comment texts of tables and views.
#include <sqlext.h>

#include "CommonLib/ObjectTypes.h"
#include "MetaAccess/HeldObjectRecords.h"
#include "MetaAccess/TargetObjectReads.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {

bool CVqlMetaCom::HoldIndexReads(const std::vector<int>& keys, HeldReads& into)
{
    if (keys.empty())
        return true;
    // The drop's header is a part of the creation's, bound alike.
    MetaBoundColumns header;
    const IndexHeaderColumns full(header, true);
    header.AddInteger();
    MetaBoundColumns dropLayout;
    const IndexHeaderColumns drop(dropLayout, false);
    const std::size_t dropColumns[] = {full.name,        full.tableKey, full.type,          full.keyType,
                                       full.foreignFlag, full.unique,   full.partitionType, full.active};
    const auto wholeRow = [&full](const MetaBoundColumns& row) {
        return std::optional<MetaBoundColumns::HeldRow>(row.Hold(full.count));
    };
    const auto dropRow = [&](const MetaBoundColumns& row) {
        const MetaBoundColumns::HeldRow whole = row.Hold(full.count);
        MetaBoundColumns::HeldRow part;
        for (const std::size_t column : dropColumns)
            part.push_back(whole[column]);
        return std::optional<MetaBoundColumns::HeldRow>(std::move(part));
    };
    const ReadCheck headerFind{L"Attempt to find index header has failed!\n", true};
    const ReadCheck headerRead{L"Attempt to read index header has failed!\n", true};
    if (!HoldReadsByKey(
            keys, header, full.count,
            [](const CString& list) { return IndexHeaderSql(true, L"IN (" + list + L")", true); },
            {{[](int key) { return IndexHeaderSql(true, L"= " + std::to_wstring(key), false); }, full.count, wholeRow},
             {[](int key) { return IndexHeaderSql(false, L"= " + std::to_wstring(key), false); }, drop.count, dropRow}},
            headerFind, headerRead, into))
        return false;

    // The column rows of the three reads, told apart by the two flags after
    // the key.
    MetaBoundColumns columns;
    for (std::size_t i = 0; i < IndexColumnCount; ++i)
        columns.AddText(IndexColumnWidth);
    const std::size_t keyColumn = columns.AddInteger();
    const std::size_t isKey = columns.AddInteger();
    const std::size_t isIncluded = columns.AddInteger();
    const auto rowsOf = [](IndexColumnRows rows) { return [rows](int key) { return IndexColumnSql(key, rows); }; };
    const auto when = [](std::optional<std::size_t> flag) {
        return [flag](const MetaBoundColumns& row) {
            return !flag || row.Integer(*flag) == 1
                       ? std::optional<MetaBoundColumns::HeldRow>(row.Hold(IndexColumnCount))
                       : std::nullopt;
        };
    };
    return HoldReadsByKey(keys, columns, keyColumn, IndexColumnsInSql,
                          {{rowsOf(IndexColumnRows::All), IndexColumnCount, when(std::nullopt)},
                           {rowsOf(IndexColumnRows::Key), IndexColumnCount, when(isKey)},
                           {rowsOf(IndexColumnRows::Included), IndexColumnCount, when(isIncluded)}},
                          {L"Attempt to find index columns has failed!\n", true},
                          {L"Attempt to read index columns has failed!\n", true}, into);
}

bool CVqlMetaCom::HoldCommentTexts(int objectType, const std::vector<int>& keys, HeldReads& into)
{
    // The repository's own database type takes the comments of every type
    // that has them.
    if (keys.empty() || !SupportsComments(0, objectType))
        return true;
    const ReadCheck find{L"Attempt to find object description has failed!\n", true};
    const ReadCheck read{L"Attempt to read object description has failed!\n", true};
    // A table's record holds its description; a view's comments read it.
    if (objectType == 12 || objectType == 18) {
        MetaBoundColumns description;
        description.AddText(CommentDescriptionWidth);
        const std::size_t keyColumn = description.AddInteger();
        if (!HoldReadsByKey(
                keys, description, keyColumn,
                [objectType](const CString& list) {
                    return CommentDescriptionSql(objectType, L"IN (" + list + L")", true);
                },
                [objectType](int key) {
                    return CommentDescriptionSql(objectType, L"= " + std::to_wstring(key), false);
                },
                find, read, into))
            return false;
    }
    MetaBoundColumns texts;
    texts.AddText(CommentColumnNameWidth);
    texts.AddText(CommentSourceStrategyWidth);
    const std::size_t keyColumn = texts.AddInteger();
    return HoldReadsByKey(
        keys, texts, keyColumn,
        [objectType](const CString& list) { return CommentColumnsSql(objectType, L"IN (" + list + L")", true); },
        [objectType](int key) { return CommentColumnsSql(objectType, L"= " + std::to_wstring(key), false); }, find,
        read, into);
}

}  // namespace Orvalin
