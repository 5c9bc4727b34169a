#pragma once
// The repository's own settings, the one row of vq_meta: its identification,
// the versioning switches (one per kind of change) and the check-out
// settings, kept as the item "~CO<Y|N>-<Y|N>-<months>CO;" inside meta_flags.
// The updates have no WHERE clause: they change every row of the table.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IMetaTable {
public:
    // The columns Insert writes, in the table's column order (every column
    // but meta_wizard_set_key).
    struct InsertValues {
        std::wstring meta_name;
        std::wstring meta_type_code;
        std::wstring meta_type_desc;
        std::wstring meta_tables;
        std::wstring meta_database;
        std::wstring meta_dss_schema;
        std::wstring meta_satellite_ind;
        std::wstring meta_parent_schema;
        std::wstring meta_version_table_delete;
        std::wstring meta_version_table_create;
        std::wstring meta_version_script_delete;
        std::wstring meta_version_script_save;
        std::wstring meta_version_proc_delete;
        std::wstring meta_version_proc_compile;
        std::wstring meta_version_connect_delete;
        std::wstring meta_version_connect_save;
        std::wstring meta_version_template_save;
        std::wstring meta_version_index_delete;
        std::int32_t meta_icon_set = 0;
        std::wstring meta_flags;
        std::wstring meta_version_template_delete;
    };

    struct CheckOutSettings {
        bool enabled = false;
        bool mandatoryReason = false;
        // The retention period.
        std::uint32_t years = 0;
        std::uint32_t months = 0;
    };

    // The switch of each versioning column: on when the column holds exactly
    // "Y" or "y".
    struct VersioningSettings {
        bool tableCreate = false;
        bool tableDelete = false;
        bool scriptSave = false;
        bool scriptDelete = false;
        bool procCompile = false;
        bool procDelete = false;
        bool connectSave = false;
        bool connectDelete = false;
        bool templateSave = false;
        bool templateDelete = false;
        bool indexDelete = false;
    };

    virtual ~IMetaTable() = default;
    virtual void Insert(const InsertValues& values) = 0;
    virtual std::shared_ptr<IRowSet<MetaTableRow>> SelectAll() = 0;
    // No value when the table has no row, or when meta_flags holds no
    // check-out item; a second row fails.
    virtual std::optional<CheckOutSettings> ReadCheckOutSettings() = 0;
    // No value when the table has no row; a second row fails.
    virtual std::optional<VersioningSettings> ReadVersioningSettings() = 0;
    virtual void SetSchedulerAuthenticatedUser(bool on) = 0;
    // The type code is stored in upper case; absent values are left as they are.
    virtual void UpdateIdentification(const std::wstring& name, std::optional<wchar_t> typeCode,
                                      const std::optional<std::wstring>& dssSchema) = 0;
    // Replaces the check-out item of meta_flags (or adds it) and keeps the
    // rest of the value.
    virtual void WriteCheckOutSettings(const CheckOutSettings& settings) = 0;
    virtual void WriteVersioningSettings(const VersioningSettings& settings) = 0;
};

// The same statements on every RDBMS.
class MetaTable : public IMetaTable {
public:
    MetaTable(std::pair<std::wstring, std::wstring> prefixAndTerminator, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(const InsertValues& values) override;
    std::shared_ptr<IRowSet<MetaTableRow>> SelectAll() override;
    std::optional<CheckOutSettings> ReadCheckOutSettings() override;
    std::optional<VersioningSettings> ReadVersioningSettings() override;
    void SetSchedulerAuthenticatedUser(bool on) override;
    void UpdateIdentification(const std::wstring& name, std::optional<wchar_t> typeCode,
                              const std::optional<std::wstring>& dssSchema) override;
    void WriteCheckOutSettings(const CheckOutSettings& settings) override;
    void WriteVersioningSettings(const VersioningSettings& settings) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
