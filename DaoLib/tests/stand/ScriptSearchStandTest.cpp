// The script search queries on the repository test stand, in each RDBMS
// form: a script is found by a line that mentions the object in any case and
// holds none of the excluded texts; its lines come in order; headers come
// with their host script language or without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Scripts/GetScriptLineContainingObjectJoin.h"
#include "DaoLib/Scripts/ListScriptsContainingObjectJoin.h"
#include "DaoLib/Scripts/ScriptWithScriptLanguageJoin.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::StandForm;

TEST(ScriptSearchStand, FindsScriptsLinesAndLanguages)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form,
                                      {L"vq_obj_object", L"vq_scr_header", L"vq_scr_line", L"vq_script_language"});
        const std::wstring& p = repo.prefix;
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                           L"(1, 'load', 3), (2, 'commented', 3), (3, 'both', 3)");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_scr_header (sh_obj_key, sh_name, sh_type, sh_script_language_key) "
                           L"VALUES (1, 'load', 'X', 50), (2, 'commented', 'U', NULL), (3, 'BOTH', 'X', 99)");
        repo.check.Execute(L"INSERT INTO " + p + L"vq_script_language (sl_key, sl_name) VALUES (50, 'Python')");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES "
                           L"(1, 2, 'copy DIM_X;'), (1, 1, 'truncate dim_x;'), (1, 3, 'other'), "
                           L"(2, 1, '-- Dim_X is old'), "
                           L"(3, 1, '-- dim_x'), (3, 2, 'load dim_x')");

        const auto names = [](IListScriptsContainingObjectJoin& join, const std::vector<std::wstring>& excluded) {
            auto names = Testing::Collect(join.GetByObjectName(L"dim_X", excluded),
                                          [](const auto& row) { return Rdbms::ToWString(row.oo_name); });
            std::sort(names.begin(), names.end());
            return names;
        };
        auto scripts = repo.Factory().CreateListScriptsContainingObjectJoin({});
        EXPECT_EQ(names(*scripts, {}), (std::vector<std::wstring>{L"both", L"commented", L"load"}))
            << "each script once";
        // The only matching line of "commented" holds the excluded text; "both"
        // has a further line without it.
        EXPECT_EQ(names(*scripts, {L"--", L"zzz"}), (std::vector<std::wstring>{L"both", L"load"}));

        auto lines = repo.Factory().CreateGetScriptLineContainingObjectJoin({});
        EXPECT_EQ(Testing::Collect(lines->GetByObjectName(L"DIM_x", 1),
                                   [](const auto& row) { return Rdbms::ToWString(row.sl_line); }),
                  (std::vector<std::wstring>{L"truncate dim_x;", L"copy DIM_X;"}));
        EXPECT_TRUE(lines->GetByObjectName(L"nothing", 1)->WasEmpty());

        auto headers = repo.Layer().GetScriptWithScriptLanguageJoin();
        auto all = Testing::Collect(headers->GetAll(), [](const auto& row) {
            return Rdbms::ToWString(row.sh_name) + L":" + (row.sl_key.IsNull() ? L"-" : Rdbms::ToWString(row.sl_name));
        });
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<std::wstring>{L"BOTH:-", L"commented:-", L"load:Python"}));
        EXPECT_EQ(Testing::Collect(headers->GetByName(L"both"), [](const auto& row) { return row.sh_obj_key.Value(); }),
                  (std::vector<std::int32_t>{3}));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
