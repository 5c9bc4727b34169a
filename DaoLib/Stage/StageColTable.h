#pragma once
// Stage columns: vq_stage_col, one row per column of a stage table, pointing
// to it by sc_obj_key. Only the insert differs by RDBMS: how the new column
// key is made and read back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

// Every column of a stage column but its key, in the table's column order:
// the values of the insert and of the update. Every value is written; none as
// NULL.
struct StageColColumnValues {
    std::int32_t sc_obj_key = 0;
    std::wstring sc_col_name;
    std::wstring sc_display_name;
    std::wstring sc_data_type;
    std::wstring sc_nulls_flag;
    std::wstring sc_numeric_flag;
    std::wstring sc_additive_flag;
    std::wstring sc_attribute_flag;
    std::wstring sc_format;
    std::wstring sc_src_table;
    std::wstring sc_src_column;
    std::wstring sc_src_strategy;
    std::int32_t sc_order = 0;
    std::wstring sc_key_type;
    std::wstring sc_join_flag;
    std::wstring sc_business_key_ind;
    std::wstring sc_attributes;
    std::wstring sc_transform_type;
    std::wstring sc_transform_model;
    std::wstring sc_transform_code;
    std::wstring sc_doc_1;
    std::wstring sc_doc_2;
    std::wstring sc_doc_3;
    std::wstring sc_doc_4;
    std::wstring sc_doc_5;
    std::wstring sc_doc_6;
    std::wstring sc_doc_7;
    std::wstring sc_doc_8;
    std::wstring sc_doc_9;
    std::wstring sc_doc_10;
    std::wstring sc_doc_11;
    std::wstring sc_doc_12;
    std::wstring sc_doc_13;
    std::wstring sc_doc_14;
    std::wstring sc_doc_15;
    std::wstring sc_doc_16;
    std::wstring sc_primary_index_ind;
    std::wstring sc_default_value;
    std::wstring sc_case_flag;
    std::wstring sc_title;
    std::wstring sc_compress_flag;
    std::wstring sc_compress_value;
    std::wstring sc_comments;
    std::wstring sc_col_type;
    std::wstring sc_update_flag;
    std::wstring sc_display_type;
    std::wstring sc_pre_join_source;
    std::wstring sc_ind_1;
};

// Names, display names, key types and business key indicators match in any
// letter case. The bool results are false when no row matched. A row set
// reads through the object's statement and is read before the next operation
// on the same object.
class IStageColTable {
public:
    using Rows = std::shared_ptr<IRowSet<StageColTableRow>>;

    virtual ~IStageColTable() = default;
    // The key the database gave the new column, or -1 when reading it back
    // finds no row. SQL Server asks for the last identity; the others look
    // the column up by its table and name, so a name that the table already
    // holds (in any letter case) can answer with the older column's key.
    virtual std::int32_t Insert(const StageColColumnValues& values) = 0;
    virtual Rows ListByObjectKey(std::int32_t objectKey) = 0;
    virtual Rows GetByColumnKey(std::int32_t columnKey) = 0;
    virtual Rows ListByColumnName(const std::wstring& columnName) = 0;
    virtual Rows ListByDisplayName(const std::wstring& displayName) = 0;
    virtual Rows ListByKeyType(const std::wstring& keyType) = 0;
    virtual Rows ListByBusinessKeyIndicator(const std::wstring& indicator) = 0;
    virtual Rows ListByObjectKeyAndColumnName(std::int32_t objectKey, const std::wstring& columnName) = 0;
    // The table's columns of any of the key types, compared as they are
    // (letter case counts); no key type gives no row, asking nothing.
    virtual Rows ListByObjectKeyAndKeyTypes(std::int32_t objectKey, const std::vector<wchar_t>& keyTypes) = 0;
    // Writes the whole row but its keys: values.sc_obj_key is never written,
    // so a column cannot move to another table here.
    virtual bool Update(std::int32_t columnKey, const StageColColumnValues& values) = 0;
    virtual bool DeleteByObjectKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByColumnKey(std::int32_t columnKey) = 0;
    // No key deletes nothing, asking nothing, and answers true.
    virtual bool DeleteByColumnKeys(const std::vector<std::int32_t>& columnKeys) = 0;
    virtual bool DeleteByColumnName(const std::wstring& columnName) = 0;
    virtual bool DeleteByDisplayName(const std::wstring& displayName) = 0;
    virtual bool DeleteByKeyType(const std::wstring& keyType) = 0;
    virtual bool DeleteByBusinessKeyIndicator(const std::wstring& indicator) = 0;
};

class StageColTable : public IStageColTable {
public:
    StageColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const StageColColumnValues& values) override;
    Rows ListByObjectKey(std::int32_t objectKey) override;
    Rows GetByColumnKey(std::int32_t columnKey) override;
    Rows ListByColumnName(const std::wstring& columnName) override;
    Rows ListByDisplayName(const std::wstring& displayName) override;
    Rows ListByKeyType(const std::wstring& keyType) override;
    Rows ListByBusinessKeyIndicator(const std::wstring& indicator) override;
    Rows ListByObjectKeyAndColumnName(std::int32_t objectKey, const std::wstring& columnName) override;
    Rows ListByObjectKeyAndKeyTypes(std::int32_t objectKey, const std::vector<wchar_t>& keyTypes) override;
    bool Update(std::int32_t columnKey, const StageColColumnValues& values) override;
    bool DeleteByObjectKey(std::int32_t objectKey) override;
    bool DeleteByColumnKey(std::int32_t columnKey) override;
    bool DeleteByColumnKeys(const std::vector<std::int32_t>& columnKeys) override;
    bool DeleteByColumnName(const std::wstring& columnName) override;
    bool DeleteByDisplayName(const std::wstring& displayName) override;
    bool DeleteByKeyType(const std::wstring& keyType) override;
    bool DeleteByBusinessKeyIndicator(const std::wstring& indicator) override;

protected:
    // Only the insert asks it.
    virtual DaoClassVariant Variant() const = 0;

private:
    Rows Select(const std::wstring& condition);
    bool Delete(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using StageColTableSqlServer = RdbmsClass<StageColTable, DaoClassVariant::SqlServer>;
using StageColTableDb2 = RdbmsClass<StageColTable, DaoClassVariant::Db2>;
using StageColTableTeradata = RdbmsClass<StageColTable, DaoClassVariant::Teradata>;
using StageColTableOracle = RdbmsClass<StageColTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
