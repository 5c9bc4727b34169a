// On a repository made by "repository create" in each RDBMS form, the
// deployment engine versions and then deletes one object of each kind whose
// rows reach beyond its main tables (fact KPIs, load actions, cubes, OLAP
// cubes and dimensions): every copy and every deletion runs without a
// failure, the version holds the object's rows and the tables lose them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"

namespace Orvalin::KelCli {
// Named, so that its helpers meet no other file's in a unity batch.
namespace created_repository_object_rows {

using Dao::Testing::StandForm;
using Testing::DeploymentStand;

// A table of the object with its object key column, and whether a version
// copies it and a deletion empties it (a fact table's KPIs stay).
struct ObjectTable {
    const wchar_t* table;
    const wchar_t* keyColumn;
    bool versioned = true;
    bool deleted = true;
    // A further key column the row needs, given the value 1.
    const wchar_t* otherKey = nullptr;
};

struct ObjectCase {
    int kind;
    const wchar_t* name;
    std::vector<ObjectTable> tables;
};

const std::vector<ObjectCase>& Cases()
{
    static const std::vector<ObjectCase> cases{
        {5, L"fact_sales", {{L"vq_fact_tab", L"ft_obj_key"}, {L"vq_fact_kpi", L"fk_obj_key", true, false}}},
        {8, L"load_sales", {{L"vq_load_tab", L"lt_obj_key"}, {L"vq_load_act", L"la_obj_key", false, true}}},
        {15,
         L"cube_sales",
         {{L"vq_cube_tab", L"ct_obj_key"},
          {L"vq_cube_mea", L"cm_obj_key"},
          {L"vq_cube_dim", L"cd_obj_key"},
          {L"vq_cube_level", L"cl_obj_key"},
          {L"vq_cube_level_member", L"clm_obj_key"},
          {L"vq_cube_part", L"cp_obj_key"},
          {L"vq_cube_hie", L"ch_obj_key"},
          {L"vq_cube_drill", L"cdr_obj_key"}}},
        {23, L"olap_sales", {{L"vq_olap_cube", L"oc_obj_key"},           {L"vq_olap_cube_act", L"oca_obj_key"},
                             {L"vq_olap_cube_act_par", L"ocap_obj_key"}, {L"vq_olap_cube_act_drill", L"ocad_obj_key"},
                             {L"vq_olap_cube_calc", L"occ_obj_key"},     {L"vq_olap_cube_dim", L"ocd_obj_key"},
                             {L"vq_olap_cube_dim_att", L"ocda_obj_key"}, {L"vq_olap_cube_dim_hie", L"ocdh_obj_key"},
                             {L"vq_olap_cube_kpi", L"ock_obj_key"},      {L"vq_olap_cube_mgp", L"ocm_obj_key"},
                             {L"vq_olap_cube_mgp_mea", L"ocmm_obj_key"}, {L"vq_olap_mgp", L"om_obj_key"},
                             {L"vq_olap_mgp_mea", L"omm_obj_key"},       {L"vq_olap_mgp_dim", L"omd_obj_key"},
                             {L"vq_olap_mgp_dim_att", L"omda_obj_key"},  {L"vq_olap_mgp_part", L"omp_obj_key"},
                             {L"vq_olap_perspect", L"op_obj_key"},       {L"vq_olap_perspect_obj", L"opo_obj_key"},
                             {L"vq_olap_trans", L"ot_obj_key"},          {L"vq_olap_trans_obj", L"oto_obj_key"}}},
        {24,
         L"olap_customer",
         {{L"vq_olap_dim", L"od_obj_key"},
          {L"vq_olap_dim_att", L"oda_obj_key"},
          {L"vq_olap_dim_att_src", L"odas_obj_key", true, true, L"odas_src_key"},
          {L"vq_olap_dim_att_rel", L"odar_obj_key"},
          {L"vq_olap_dim_hie", L"odh_obj_key"},
          {L"vq_olap_dim_hie_level", L"odhl_obj_key"}}},
    };
    return cases;
}

// The rows of a table, or of its versioned twin, that hold the object key.
std::wstring Count(const DeploymentStand& stand, const ObjectTable& table, int key, bool twin = false)
{
    return stand.check
        .Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + table.table + (twin ? L"_v" : L"") + L" WHERE " +
                table.keyColumn + L" = " + std::to_wstring(key))
        .value_or(L"");
}

TEST(CreatedRepositoryObjectRowsStand, OneObjectOfEachKindIsVersionedAndDeletedWithoutFailure)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);

        DeploymentStand stand(form, L"");
        const std::wstring schema = stand.prefix.substr(0, stand.prefix.size() - 1);
        stand.model.MetaSchema = schema;
        stand.model.MetaUser = schema;
        for (const ObjectCase& c : Cases()) {
            SCOPED_TRACE(c.kind);
            // The keys are given: not every form of a created repository
            // fills them.
            const int key = 9000 + c.kind;
            stand.Execute(L"INSERT INTO " + stand.prefix +
                          L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" + std::to_wstring(key) + L", '" +
                          c.name + L"', " + std::to_wstring(c.kind) + L")");
            for (const ObjectTable& table : c.tables)
                stand.Execute(L"INSERT INTO " + stand.prefix + table.table + L" (" + table.keyColumn +
                              (table.otherKey ? L", " + std::wstring(table.otherKey) : L"") + L") VALUES (" +
                              std::to_wstring(key) + (table.otherKey ? L", 1" : L"") + L")");

            stand.controller.AllVersion(key, c.name, c.kind, L"before deletion");
            stand.controller.DeleteObjectRows(key, c.name, c.kind);

            EXPECT_TRUE(stand.view.InformationLists().empty());
            EXPECT_EQ(stand.check
                          .Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_obj_versions WHERE ov_obj_key = " +
                                  std::to_wstring(key))
                          .value_or(L""),
                      L"1");
            for (const ObjectTable& table : c.tables) {
                SCOPED_TRACE(table.table);
                EXPECT_EQ(Count(stand, table, key), table.deleted ? L"0" : L"1");
                if (table.versioned) {
                    EXPECT_EQ(Count(stand, table, key, true), L"1");
                }
            }
        }
    }
}

}  // namespace created_repository_object_rows
}  // namespace Orvalin::KelCli
