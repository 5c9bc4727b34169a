#pragma once
// The rows an object read is made of (the object with its target and
// connection, the settings of its type's table, its artificial key column),
// and a snapshot of them for many objects read at once, which the object
// read consults before it asks the repository; with it the rows of other
// reads of the same objects (their column lists, storage and stored DDL, an
// index's header and columns, comment texts), which every read of the
// metadata access and the target operations' reads of the repository
// consult by their statement text. The snapshot holds what its
// reads returned, absences included, and keeps a watch on the tables they
// read: once a statement that may have written one of them went out, it
// answers for nothing.
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CommonLib/CString.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/WriteWatch.h"

namespace Orvalin {

struct ObjectRecordRow {
    int objKey = 0;
    CString name;
    int type = 0;
    int targetKey = 0;
    int connectionKey = 0;
    int connectionDbType = 0;
    CString targetDatabase;
    CString targetSchema;
    CString connectionDatabase;
    CString targetAttributes;
    CString connectionName;
    CString targetName;
};

struct ObjectSettingsRow {
    CString shortName;
    CString displayName;
    CString description;
    CString tablespace;
    CString tablespace2;
    int buildKey = 0;
    int updateKey = 0;
    int getKey = 0;
    int scriptKey = 0;
    CString typeInd;
    VqlDocs docs;
};

struct ArtificialKeyRow {
    CString columnName;
    CString dataType;
    CString sequence;
};

// What the snapshot read of one object; a read it did not make is left to
// the object read.
struct HeldObject {
    std::optional<ObjectRecordRow> record;
    // The same with the database resolved (structVqlObjectLookup).
    std::optional<ObjectRecordRow> resolvedRecord;
    bool settingsRead = false;
    std::optional<ObjectSettingsRow> settings;
    bool keyRead = false;
    std::optional<ArtificialKeyRow> key;
};

// Other reads of single objects, each by its statement text: the rows it
// would return (none is an answer too), as wide as the columns it binds.
struct HeldReads {
    struct Read {
        std::size_t width = 0;
        // Shared with the reads it answers, which keep them when the
        // snapshot goes.
        std::shared_ptr<std::vector<MetaBoundColumns::HeldRow>> rows =
            std::make_shared<std::vector<MetaBoundColumns::HeldRow>>();
    };
    std::unordered_map<CString, Read> reads;
};

class ObjectRecordSnapshot {
public:
    ObjectRecordSnapshot(std::unordered_map<int, HeldObject> objects, HeldReads reads,
                         std::vector<std::u16string> tables)
        : m_reads(std::move(reads)), m_watch(std::move(tables))
    {
        m_objects.reserve(objects.size());
        for (auto& [key, object] : objects)
            m_objects.emplace(key, std::make_shared<const HeldObject>(std::move(object)));
    }

    // Null when the object was not read or a write may have changed it.
    // Shared, not copied: a read the object leads to may drop the snapshot.
    std::shared_ptr<const HeldObject> Find(int objKey) const
    {
        if (m_watch.Touched())
            return nullptr;
        const auto found = m_objects.find(objKey);
        return found == m_objects.end() ? nullptr : found->second;
    }
    // Null when the read is not held.
    const HeldReads::Read* FindRead(const CString& sql) const
    {
        if (m_watch.Touched())
            return nullptr;
        const auto found = m_reads.reads.find(sql);
        return found == m_reads.reads.end() ? nullptr : &found->second;
    }
    bool Touched() const { return m_watch.Touched(); }

private:
    std::unordered_map<int, std::shared_ptr<const HeldObject>> m_objects;
    HeldReads m_reads;
    VqOdbc::WriteWatch m_watch;
};

}  // namespace Orvalin
