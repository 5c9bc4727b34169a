#pragma once
// The options' data access for tests that reach no database: every getter
// answers none, except the database type attributes, which the groups
// built from the repository read at construction: that table holds no row
// and refuses every change.
#include <stdexcept>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "KelOptions/IDataAccessLayer.h"

namespace Orvalin::Testing {

class NoDatabaseTypeAttributes : public Dao::IDatabaseTypeAttributesTable {
public:
    using Rows = std::shared_ptr<Dao::IRowSet<Dao::DatabaseTypeAttributesTableRow>>;

    void Insert(const std::wstring&, std::int32_t, std::int32_t, const std::wstring&) override { Refuse(); }
    Rows GetByKey(const std::wstring&) override { return None(); }
    Rows GetOne(const std::wstring&, std::int32_t, std::int32_t) override { return None(); }
    bool Update(const std::wstring&, std::int32_t, std::int32_t, const std::wstring&) override { Refuse(); }
    bool DeleteByKey(const std::wstring&) override { Refuse(); }
    bool DeleteOne(const std::wstring&, std::int32_t, std::int32_t) override { Refuse(); }

private:
    static Rows None() { return std::make_shared<Dao::EmptyRowSet<Dao::DatabaseTypeAttributesTableRow>>(); }
    [[noreturn]] static void Refuse() { throw std::logic_error("no table to change"); }
};

class NoOptionTables : public KelOptions::IDataAccessLayer {
public:
#define KEL_OPTIONS_NO_TABLE(kind) \
    std::shared_ptr<Dao::I##kind> Get##kind(const std::shared_ptr<Rdbms::IStatement>&) override \
    { \
        return Answer<Dao::I##kind>(); \
    }
    KEL_OPTIONS_DAO_GETTERS(KEL_OPTIONS_NO_TABLE)
#undef KEL_OPTIONS_NO_TABLE

private:
    template <typename Table>
    static std::shared_ptr<Table> Answer()
    {
        if constexpr (std::is_same_v<Table, Dao::IDatabaseTypeAttributesTable>)
            return std::make_shared<NoDatabaseTypeAttributes>();
        else
            return nullptr;
    }
};

}  // namespace Orvalin::Testing
