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
