#pragma once
// Version numbers: a new row of vq_version_sequence whose identity is the
// number, or on Oracle the next value of the sequence vq_version_seq.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

class IVersionSequenceTable {
public:
    virtual ~IVersionSequenceTable() = default;
    // A number no other call gets; -1 when the database answers no row.
    virtual std::int32_t GetNextVersionNumber() = 0;
};

class VersionSequenceTable : public IVersionSequenceTable {
public:
    VersionSequenceTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t GetNextVersionNumber() override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using VersionSequenceTableSqlServer = RdbmsClass<VersionSequenceTable, DaoClassVariant::SqlServer>;
using VersionSequenceTableDb2 = RdbmsClass<VersionSequenceTable, DaoClassVariant::Db2>;
using VersionSequenceTableTeradata = RdbmsClass<VersionSequenceTable, DaoClassVariant::Teradata>;
using VersionSequenceTableOracle = RdbmsClass<VersionSequenceTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
