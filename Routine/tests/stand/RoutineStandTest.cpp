// Routine generation's data access against the repository test stand, in
// each RDBMS form: routines headed, written, versioned, retyped and deleted;
// owners found, named and linked.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/RetentionDate.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Scripts/ScrLineTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "Routine/RepositoryDataAccessLayer.h"
#include "Routine/RoutineOperation.h"
#include "Routine/RoutineOwner.h"
#include "Routine/RoutineTypeDataAccess.h"

namespace Orvalin::Routine {
namespace {

// The cancellation flag handed to StoreText. Being const it can only be read, so storing is never
// cancelled in these tests.
const std::atomic<bool> NotCancelled{false};

using Dao::Testing::Collect;
using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using Orvalin::Testing::ErrorOf;
using Rdbms::ToWString;
using Text = std::optional<std::wstring>;
using Table = std::vector<std::vector<Text>>;

// Evaluated during static initialization for the sake of the call; the pointer itself is not used
// again.
[[maybe_unused]] testing::Environment* const RoutineStandRepository = Dao::Testing::FreshRepositoryForProgram();

// Procedure and script lines live in different tables with different row types, so the type picks
// the table. Any type other than Procedure is read as a script.
std::vector<std::wstring> StoredLines(IRoutineDataAccessLayer& layer, RoutineType type, std::int32_t key)
{
    if (type == RoutineType::Procedure)
        return Collect(layer.GetProLineTable()->GetByKey(key),
                       [](const Dao::ProLineTableRow& row) { return ToWString(row.pl_line); });
    return Collect(layer.GetScrLineTable()->GetByKey(key),
                   [](const Dao::ScrLineTableRow& row) { return ToWString(row.sl_line); });
}

// Joins type, purpose, author and status with bars, so one comparison covers all four, as in
// "F|update_sales|auto created|new procedure". The purpose is expected to hold the routine's name.
std::wstring HeaderType(const RoutineHeader& header)
{
    if (const auto* procedure = std::get_if<Dao::ProHeaderTableRow>(&header))
        return ToWString(procedure->ph_type) + L"|" + ToWString(procedure->ph_purpose) + L"|" +
               ToWString(procedure->ph_author) + L"|" + ToWString(procedure->ph_status);
    const auto& script = std::get<Dao::ScrHeaderTableRow>(header);
    return ToWString(script.sh_type) + L"|" + ToWString(script.sh_purpose) + L"|" + ToWString(script.sh_author) + L"|" +
           ToWString(script.sh_status);
}

TEST(RoutineTypeStand, RoutinesAreWrittenVersionedRetypedAndDeleted)
{
    // One row for each kind of routine, so both go through identical steps. The header strings
    // differ only in the leading type letter, F to B for the procedure and W to U for the script,
    // which is how the test shows that retyping leaves the other fields alone.
    const struct {
        RoutineType type;
        TemplateType made;
        TemplateType retyped;
        const wchar_t* name;
        const wchar_t* header;
        const wchar_t* retypedHeader;
        const wchar_t* headerTable;
        const wchar_t* keyColumn;
    } kinds[] = {
        {RoutineType::Procedure, TemplateType(TemplateTypeCode::Function), TemplateType(TemplateTypeCode::Block),
         L"update_sales", L"F|update_sales|auto created|new procedure", L"B|update_sales|auto created|new procedure",
         L"vq_pro_header", L"ph_obj_key"},
        {RoutineType::Script, TemplateType(TemplateTypeCode::WindowsScript), TemplateType(TemplateTypeCode::UnixScript),
         L"script_sales", L"W|script_sales|auto created|new script", L"U|script_sales|auto created|new script",
         L"vq_scr_header", L"sh_obj_key"},
    };
    // Taken once from the current time and compared below with the retention date stored for each
    // version.
    const RetentionDate keep = AutoVersionRetention(std::time(nullptr));
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(
            form, {L"vq_obj_object", L"vq_pro_header", L"vq_pro_header_v", L"vq_scr_header", L"vq_scr_header_v",
                   L"vq_obj_versions", L"vq_table_attributes", L"vq_table_attributes_v", L"vq_obj_pro_map"});
        const std::wstring& p = repository.prefix;
        RepositoryDataAccessLayer layer(repository.Layer());
        // Both kinds share one repository within a form, so the queries below filter by the
        // routine's key.
        for (const auto& kind : kinds) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(kind.name)));
            const auto access = CreateRoutineTypeDataAccess(kind.type);
            // The object row comes first because it supplies the key under which the header, text,
            // project and version rows are stored.
            const std::int32_t key =
                layer.GetObjObjectTable()->Insert(kind.name, access->GetObjectType(), 0, 0, L"", L"Y", 0);
            ASSERT_GT(key, 0);
            const std::wstring k = std::to_wstring(key);
            access->AddHeader(layer, key, kind.name, 0, kind.made, std::nullopt, std::nullopt, std::nullopt);
            // The text tests three things at once: quotes must survive being stored, a CRLF must
            // stay as it is, and a last line without a line end must get one. It is read back as
            // "line 'one'\r\n" and "line two\n".
            access->StoreText(layer, key, "line 'one'\r\nline two", NotCancelled);
            // Puts the routine in a project so that Delete has a membership row to remove, which
            // is checked at the end.
            layer.GetObjProMapTable()->Insert(3, key, std::nullopt, std::nullopt);
            EXPECT_EQ(HeaderType(access->GetHeader(layer, key)), kind.header);
            EXPECT_EQ(StoredLines(layer, kind.type, key),
                      (std::vector<std::wstring>{L"line 'one'\r\n", L"line two\n"}));

            // The user name contains a quote, so the description is stored correctly only if the
            // quote is handled on its way into the database.
            access->AddVersion(layer, key, kind.name, 0, L"o'neil");
            const Table version = repository.check.Query(
                L"SELECT ov_obj_name, ov_obj_type_key, ov_version_description, ov_retain_till_date FROM " + p +
                L"vq_obj_versions WHERE ov_obj_key = " + k);
            // Must stop the test when it fails, since the first row is indexed right after.
            ASSERT_EQ(version.size(), 1u);
            EXPECT_EQ(version[0][0], kind.name);
            EXPECT_EQ(version[0][1], std::to_wstring(access->GetObjectType()));
            EXPECT_EQ(version[0][2], L"Auto version on regeneration by o'neil");
            wchar_t date[16];
            // The size counts wide characters: ten for a date such as 2031-04-09 plus the
            // terminator fit in 16.
            std::swprintf(date, 16, L"%04d-%02d-%02d", keep.Year, keep.Month, keep.Day);
            // Only the first ten characters are compared, so a time part after the date does not
            // matter. A NULL becomes an empty string and fails the comparison instead of throwing.
            EXPECT_EQ(version[0][3].value_or(L"").substr(0, 10), date);
            // The version also has to copy the header into the table of the same name with _v
            // added, vq_pro_header_v for the procedure, exactly once.
            EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + kind.headerTable + L"_v WHERE " +
                                              kind.keyColumn + L" = " + k),
                      L"1");

            access->UpdateType(layer, key, kind.retyped);
            EXPECT_EQ(HeaderType(access->GetHeader(layer, key)), kind.retypedHeader);
            access->EraseText(layer, key);
            access->StoreText(layer, key, "again\n", NotCancelled);
            // Only the new line may be present, so EraseText must have removed both earlier lines.
            EXPECT_EQ(StoredLines(layer, kind.type, key), std::vector<std::wstring>{L"again\n"});

            access->Delete(layer, key);
            // Reading the header of a deleted routine throws instead of returning an empty row.
            // The checks after it show that Delete also removes the lines, the object row and the
            // project membership, not just the header.
            EXPECT_EQ(ErrorOf([&] { access->GetHeader(layer, key); }), Dao::NoRowMessage);
            EXPECT_TRUE(StoredLines(layer, kind.type, key).empty());
            EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_obj_object WHERE oo_obj_key = " + k),
                      L"0");
            EXPECT_EQ(
                repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_obj_pro_map WHERE opm_obj_key = " + k),
                L"0");
        }
    }
}

TEST(RoutineOwnerStand, OwnersAreFoundNamedAndLinked)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_obj_object", L"vq_fact_tab", L"vq_load_tab", L"vq_obj_type",
                                          L"vq_meta_names", L"vq_source_mapping_tab", L"vq_source_mapping_att",
                                          L"vq_table_attributes", L"vq_dbc_connect", L"vq_dbc_target"});
        const std::wstring& p = repository.prefix;
        const auto execute = [&](const std::wstring& sql) { repository.check.Execute(sql); };
        // The attributes name Remote as the default connection for update scripts. It is inserted
        // below as object 10, the key expected from the script connection check at the end.
        execute(L"INSERT INTO " + p +
                L"vq_dbc_connect (dc_obj_key, dc_name, dc_attributes) VALUES (3, 'Dw', "
                L"'DefUpdateScriptCon~=6;Remote;')");
        execute(L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (4, 3, 'dw')");
        execute(L"INSERT INTO " + p +
                L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                L"(8, 'fact_sales', 5, 4)");
        // Has neither a target nor, in this test, a prefix row for its type 8. Both absences are
        // used below, for the database type and for the base name.
        execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (9, 'load_sales', 8)");
        execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (10, 'Remote', 11)");
        execute(L"INSERT INTO " + p +
                L"vq_fact_tab (ft_obj_key, ft_table_name, ft_short_name) VALUES (8, "
                L"'fact_sales', 'fs')");
        execute(L"INSERT INTO " + p + L"vq_load_tab (lt_obj_key, lt_table_name) VALUES (9, 'load_sales')");
        execute(L"INSERT INTO " + p + L"vq_obj_type (ot_type_key, ot_pre_fix) VALUES (5, 'fact_')");
        // The 'src_' prefix is what is removed from the source mapping's name to get its base
        // name.
        execute(L"INSERT INTO " + p +
                L"vq_meta_names (mn_object, mn_default, mn_prefix, mn_name) VALUES "
                L"('fact_source', 'N', 'src_', 'Base name')");
        RepositoryDataAccessLayer layer(repository.Layer());
        // The repository assigns the mapping's key, so it is kept for comparison. The mapping
        // belongs to object 8.
        const std::int32_t mappingKey = layer.GetSourceMappingTabTable()->InsertWithDefaults(8, L"src_sales_3", L"ss");
        ASSERT_GT(mappingKey, 0);

        GenerateRoutineOptions options;
        // With no owner type set, the search covers objects and source mappings alike. The changed
        // letter case here and in Src_Sales_3 shows that names are matched without regard to case.
        const RoutineOwner fact = FindRoutineOwner(layer, options, L"FACT_SALES");
        // Object and SourceMapping return pointers, with null meaning the owner is of the other
        // kind, so they are checked before being dereferenced below.
        ASSERT_NE(fact.Object(), nullptr);
        const RoutineOwner load = FindRoutineOwner(layer, options, L"load_sales");
        const RoutineOwner mapping = FindRoutineOwner(layer, options, L"Src_Sales_3");
        ASSERT_NE(mapping.SourceMapping(), nullptr);
        EXPECT_EQ(mapping.GetKey(), mappingKey);
        // Restricts the search to source mappings, so fact_sales, which was found a moment ago as
        // an object, is now not found.
        options.routineOwnerType = RoutineOwnerType::SourceMapping;
        EXPECT_EQ(ErrorOf([&] {
                      try {
                          FindRoutineOwner(layer, options, L"fact_sales");
                      } catch (const GenerateRoutineFailureInfo& failure) {
                          // The failure is thrown as a GenerateRoutineFailureInfo and is turned
                          // into a standard exception so that ErrorOf can report its text. Copying
                          // character by character is enough because the message is plain ASCII.
                          throw std::runtime_error(std::string(failure.message.begin(), failure.message.end()));
                      }
                  }),
                  "Could not find the routine owner.");

        // The connection's database type is not set (NULL): the repository's.
        const auto repositoryType = repository.repository->GetRdbmsType();
        EXPECT_EQ(GetTargetDatabaseType(*fact.Object(), layer, repositoryType), repositoryType);
        execute(L"UPDATE " + p + L"vq_dbc_connect SET dc_db_type_ind = 13 WHERE dc_obj_key = 3");
        // The owner was looked up before the update, yet the new value is seen, so the type is
        // read from the connection on each call and not remembered with the owner.
        EXPECT_EQ(GetTargetDatabaseType(*fact.Object(), layer, repositoryType), 13);
        // Without a target there is no connection to ask, so the repository's own type is used
        // even after the update.
        EXPECT_EQ(GetTargetDatabaseType(*load.Object(), layer, repositoryType), repositoryType);

        EXPECT_EQ(GetObjectShortName(layer, *fact.Object()), L"fs");
        // fact_sales loses its type prefix 'fact_', leaving sales and an empty suffix.
        EXPECT_EQ(GetObjectBaseName(layer, *fact.Object()), (RoutineBaseName{L"sales", L""}));
        // No prefix is stored for type 8, so the whole name serves as the base name.
        EXPECT_EQ(GetObjectBaseName(layer, *load.Object()), (RoutineBaseName{L"load_sales", L""}));
        // The name is split in three: 'src_' is dropped, sales is the base, and _3 is kept apart
        // as the suffix.
        EXPECT_EQ(GetSourceMappingBaseName(layer, *mapping.SourceMapping()), (RoutineBaseName{L"sales", L"_3"}));

        // Routine links: the load table's in its script and procedure keys.
        const auto update = CreateRoutineOperationDataAccess(RoutineOperation::Update);
        const auto custom = CreateRoutineOperationDataAccess(RoutineOperation::Custom);
        const auto loadScript = CreateRoutineOperationDataAccess(RoutineOperation::Load);
        const auto postLoad = CreateRoutineOperationDataAccess(RoutineOperation::PostLoad);
        // Each link uses a different number, so a key written to the wrong column shows up in the
        // queries. No routines with these keys are inserted; linking only records the number.
        update->LinkRoutine(layer, fact, 101);
        custom->LinkRoutine(layer, fact, 102);
        loadScript->LinkRoutine(layer, load, 201);
        postLoad->LinkRoutine(layer, load, 202);
        custom->LinkRoutine(layer, mapping, 301);
        EXPECT_EQ(repository.check.Query(L"SELECT ft_update_key, ft_build_key FROM " + p + L"vq_fact_tab"),
                  (Table{{L"101", L"102"}}));
        EXPECT_EQ(repository.check.Query(L"SELECT lt_script_key, lt_procedure_key FROM " + p + L"vq_load_tab"),
                  (Table{{L"201", L"202"}}));
        EXPECT_EQ(update->FindLinkedRoutineKey(layer, fact), 101);
        // Custom was never linked on the load table, but it finds 202, the key linked for
        // PostLoad. On a load table both operations use the procedure key.
        EXPECT_EQ(custom->FindLinkedRoutineKey(layer, load), 202);
        EXPECT_EQ(loadScript->FindLinkedRoutineKey(layer, load), 201);
        EXPECT_EQ(repository.check.Scalar(L"SELECT smt_build_key FROM " + p + L"vq_source_mapping_tab"), L"301");

        // Template links, of objects and of source mappings.
        EXPECT_EQ(update->FindLinkedTemplateKey(layer, fact), std::nullopt);
        update->LinkTemplate(layer, fact, 55);
        loadScript->LinkTemplate(layer, load, 56);
        postLoad->LinkTemplate(layer, mapping, 57);
        EXPECT_EQ(update->FindLinkedTemplateKey(layer, fact), 55);
        // Template links of an object are kept per operation, so the one made for Update is not
        // visible to Custom.
        EXPECT_EQ(custom->FindLinkedTemplateKey(layer, fact), std::nullopt);
        EXPECT_EQ(loadScript->FindLinkedTemplateKey(layer, load), 56);
        // On a source mapping, the template linked for PostLoad is also found for Custom.
        EXPECT_EQ(custom->FindLinkedTemplateKey(layer, mapping), 57);

        // A script's default connection, on a custom target of a SQL Server
        // or Oracle repository only.
        const auto script = CreateRoutineTypeDataAccess(RoutineType::Script);
        // The script gets connection 10, the Remote named in the attributes of the target's
        // connection. In the Teradata form the default is not applied and the result is 0.
        EXPECT_EQ(script->DetermineConnection(layer, *fact.Object(), 13), form.teradata ? 0 : 10);
        // A procedure ignores that script default and stays on the connection of its owner's
        // target: object 8, target 4, connection 3.
        EXPECT_EQ(CreateRoutineTypeDataAccess(RoutineType::Procedure)->DetermineConnection(layer, *fact.Object(), 2),
                  3);
    }
}

}  // namespace
}  // namespace Orvalin::Routine
