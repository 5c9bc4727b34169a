#pragma once
// The repository schema as data: DaoLib/Schema/tables/<table>.json, one file
// per repository table. The test stand builds its databases from it and the
// build writes the shipped definition files of every RDBMS from it.
//
//   {"table": "vq_kel_api_audit_log",
//    "columns": [{"name": "kaal_key", "type": "integer", "nullable": false},
//                {"name": "kaal_name", "type": "varchar", "width": 256},
//                {"name": "kaal_amount", "type": "decimal", "precision": 18, "scale": 2}],
//    "primaryKey": ["kaal_key"],
//    "primaryKeyName": "vq_kel_api_audit_log_pk",
//    "identity": "kaal_key",
//    "indexes": [{"name": "vq_kel_api_audit_log_idx1", "columns": ["kaal_name"], "unique": false}]}
//
// type: integer | smallint | bigint | varchar | char | timestamp | decimal |
// float | text. width (characters) is required for varchar and char,
// precision for decimal (scale defaults to 0). nullable defaults to true;
// key columns are never null. identity (optional) names the integer column
// that the database fills: an identity on SQL Server, the sequence
// <table>_seq on Oracle, a generated column on Teradata. sequence (optional,
// with identity) names that sequence instead, for a sequence the program
// draws from by a name of its own (IDENT_CURRENT then finds none).
// ownSequences (optional) names further Oracle sequences that the program's
// statements on this table draw from by name, beside any identity (the
// routine keys of a new stage table, say). indexes
// (optional) are the secondary indexes a real repository carries; unique
// defaults to false. primaryKeyName (optional, with primaryKey) names the
// key's constraint where the program looks for it by a name of its own;
// otherwise it is <table>_pk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Schema {

struct SchemaColumn {
    std::string name;
    std::string type;
    int width = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

struct SchemaIndex {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
};

struct SchemaTable {
    std::string name;
    std::vector<SchemaColumn> columns;
    std::vector<std::string> primaryKey;
    std::string primaryKeyName;
    std::optional<std::string> identity;
    std::optional<std::string> sequence;
    std::vector<std::string> ownSequences;
    std::vector<SchemaIndex> indexes;

    // The sequence that fills the identity column.
    std::string SequenceName() const { return sequence ? *sequence : name + "_seq"; }
    // Every Oracle sequence of the table: the identity's first, then its own.
    std::vector<std::string> SequenceNames() const
    {
        std::vector<std::string> names;
        if (identity)
            names.push_back(SequenceName());
        names.insert(names.end(), ownSequences.begin(), ownSequences.end());
        return names;
    }
};

// Parses one table description; throws std::runtime_error naming `origin`
// and the fault.
SchemaTable ParseSchemaTable(const std::string& json, const std::string& origin);

// Every *.json file of the folder, ordered by table name. A missing folder
// holds no tables.
std::vector<SchemaTable> ReadSchemaFolder(const std::filesystem::path& folder);

}  // namespace Orvalin::Schema
