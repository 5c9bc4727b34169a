#pragma once
// Checks the stand tests of the set commands share: what the program wrote,
// the audit row it left, and the private copies it must have removed.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/ProgramRunner.h"

namespace KelCommandTest {

// Whether the program's human output reports the message under the name
// (one pair of a deployment's "Deployment Messages").
inline bool ReportedInMessages(const std::string& out, const std::string& name, const std::string& message)
{
    const std::string head = " -> [" + name + "]\n\t\tField \"Key";
    const std::string tail = "_Value1\" -> [" + message + "]\n";
    for (std::size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
        const std::size_t digits = at + head.size();
        const std::size_t end = out.find_first_not_of("0123456789", digits);
        if (end != std::string::npos && end > digits && out.compare(end, tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// The rows an update routine of a fact table is generated from, with the
// repository's table names prefixed by `p`: the fact table fact_sales (key
// 8) on the target dw (4) of the data warehouse connection Dw (3), the
// update routine's naming rule, the update template upd_tpl (50) and the
// default generation specification of fact tables.
inline std::vector<std::wstring> UpdateRoutineSourceRows(const std::wstring& p)
{
    return {
        L"INSERT INTO " + p +
            L"vq_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind, dc_attributes) VALUES (3, 'Dw', 2, "
            L"'DataWarehouse;')",
        L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (4, 3, 'dw')",
        L"INSERT INTO " + p +
            L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (8, 'fact_sales', 5, 4)",
        L"INSERT INTO " + p + L"vq_fact_tab (ft_obj_key, ft_table_name) VALUES (8, 'fact_sales')",
        L"INSERT INTO " + p +
            L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_name) VALUES ('fact_update', 'N', "
            L"'update_', 'Full table name')",
        L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name, th_type) VALUES (50, 'upd_tpl', '9')",
        L"INSERT INTO " + p +
            L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (-5, 'M', "
            L"'Version:08010~;sbtype:Set~;')",
    };
}

// How often `part` occurs in `text`, occurrences not overlapping.
inline std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The newest audit row: name, description, message and the three counts.
inline std::vector<std::wstring> LastAuditRow(Orvalin::Dao::Testing::StandRepository& repo)
{
    const auto rows = repo.check.Query(
        L"SELECT kaal_name, kaal_description, kaal_result_message, kaal_num_inserted, kaal_num_updated, "
        L"kaal_num_deleted FROM " +
        repo.prefix + L"vq_kel_api_audit_log ORDER BY kaal_key DESC");
    if (rows.empty())
        return {};
    std::vector<std::wstring> values;
    for (const auto& value : rows[0])
        values.push_back(value.value_or(L"NULL"));
    return values;
}

// The program's private folder of import copies is gone or empty.
inline bool NoPrivateCopiesLeft()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kel-" + std::to_string(::geteuid()));
    return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
}

// The program ended well and wrote the message after its success line.
inline void ExpectSucceeded(const KelTest::ProgramResult& result, const std::string& message)
{
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
    EXPECT_THAT(result.out, testing::HasSubstr("Completed successfully.\n" + message + "\n")) << result.out;
}

}  // namespace KelCommandTest
