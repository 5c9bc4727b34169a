// The row types and the tables each reads (see RowTables.h).
#include "DaoLib/Rows/tests/RowTables.h"

namespace Orvalin::Dao::RowTesting {
namespace {

// Builds the list that pairs each row type with the repository tables and column prefixes it is
// read through, in a form that lets a test loop over unrelated types. Reads packs the concrete
// type into three closures: makeRow creates a row, bindings exposes its columns, and read runs a
// query and passes the fetched row's bindings to a check. AllRowTables collects the results in one
// static list. RowStandTest takes the entries with exactly one table from it and skips the joins.
// A row type is covered by such a loop only once it has an entry here.
template <typename Row>
RowTables Reads(const char* rowName, std::vector<std::string> tables, std::vector<std::wstring> prefixes = {})
{
    RowTables c;
    // The name goes into the failure trace together with the table, as in "MetaDocTableRow on
    // vq_meta_doc", which tells apart the entries that share a row type.
    c.row = rowName;
    // The table names are moved because nothing below uses the parameter again.
    c.tables = std::move(tables);
    // Copied, not moved, because the closures below still capture this parameter. Moving it here
    // would leave them a moved-from vector, and a row type that needs a prefix would then be bound
    // without the one its entry names.
    c.prefixes = prefixes;
    // The cast is unchecked, so the pointer must lead to a row of this entry's own type, such as
    // one from its makeRow; a row made by another entry would be undefined behaviour. The prefixes
    // are captured by value because the closure is called long after Reads has returned, when a
    // reference to the parameter would dangle.
    c.bindings = [prefixes](void* row) { return BindRow(*static_cast<Row*>(row), prefixes); };
    // Each call gives a new row, so values bound in one run cannot show up in the next. The shared
    // pointer remembers how to destroy a Row even when it is held as a pointer to void, so the
    // caller can drop it without knowing the type.
    c.makeRow = [] { return std::make_shared<Row>(); };
    // Expects a query that returns exactly one row, with its columns in the order of the bindings.
    // The check is given bindings, not the row, so it can be written once for all row types. It
    // must take what it needs before it returns, because the row set is moved on right afterwards.
    c.read = [prefixes](const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql,
                        const std::function<void(const ColumnBindings&)>& check) {
        // The statement is executed before the row set is built on it, since the row set is given
        // only the statement and never sees the query text.
        statement->ExecDirect(sql);
        // The row set gets a function for binding, because the column list can depend on prefixes
        // that the row type alone does not know. For ObjTableTableRow with "lt", the function asks
        // for the load table's list, including the constants that stand in for columns it lacks.
        // The function owns its copy of the prefixes and so does not depend on how long this
        // closure lives.
        std::shared_ptr<IRowSet<Row>> rows =
            std::make_shared<RdbmsRowSet<Row>>(statement, [prefixes](Row& row) { return BindRow(row, prefixes); });
        // Brings in the first row; the end test and Current below refer to it, so this call has to
        // come before them.
        rows->FetchFirst();
        // An empty result stops here, before Current is asked for a row that does not exist. A
        // fatal assertion only returns from this closure, and only because the closure returns
        // void; the caller carries on, and its check has then not been run. A caller that counts
        // on the check must look for that itself.
        ASSERT_FALSE(rows->AtEnd());
        // The bindings are made anew for the row that was fetched, with the same prefixes as the
        // row set's own function. Element n of the list therefore points at the member that column
        // n of the query was read into.
        check(BindRow(rows->Current(), prefixes));
        // Moving on is only done after the check, as it gives up the current row.
        rows->MoveNext();
        // A second row is a failure: a condition that matches too much, or a leftover row in the
        // table, would otherwise go unnoticed. With one row the move reaches the end; with two,
        // the check has already run on the first and this line reports the other without stopping
        // the test.
        EXPECT_TRUE(rows->AtEnd());
    };
    // Returned by value, so an entry can go on to adjust it in the same expression, as the one for
    // ListScriptsContainingObjectJoinRow does with AsText for sh_updated.
    return c;
}

}  // namespace

// Uses the type name twice, as template argument and as text, so the name in a trace cannot drift
// from the type tested. The rest has to be variadic because braces do not shield commas from the
// preprocessor: {"vq_fact_tab", "vq_fact_col"}, {L"ft", L"fc"} arrives as four pieces, and
// __VA_ARGS__ puts them back together with their commas. The row type itself must not contain a
// comma.
#define KEL_READS(Row, ...) Reads<Row>(#Row, __VA_ARGS__)

// The list is built on the first call and lives until the program ends, so references to its
// entries stay valid. A row type may appear several times, once for each table of the same shape:
// ProLineTableRow reads the live table, its _v copy and two work tables. The number of tables
// matters, as a second one takes an entry out of the single-table round trip. Prefixes are given
// in the order the row type expects, for ArtificialKeyJoinRow the header's before the column
// table's.
const std::vector<RowTables>& AllRowTables()
{
    // clang-format off
    static const std::vector<RowTables> tables = {
    // Rows of one table.
    KEL_READS(MetaDocTableRow, {"vq_meta_doc"}),
    KEL_READS(DbcConnectTableRow, {"vq_dbc_connect"}),
    KEL_READS(DbcConnectTableRow, {"vq_dbc_connect_v"}),
    KEL_READS(MetaTableRow, {"vq_meta"}),
    KEL_READS(MetaAdminTableRow, {"vq_meta_admin"}),
    KEL_READS(MetaTablesTableRow, {"vq_meta_tables"}),
    KEL_READS(UserAdmTableRow, {"vq_user_adm"}),
    KEL_READS(AppTableRow, {"vq_app"}),
    KEL_READS(ApplicationObjectTableRow, {"vq_app_obj"}),
    KEL_READS(DatabaseTypeAttributesTableRow, {"vq_database_type_attributes"}),
    KEL_READS(ObjObjectTableRow, {"vq_obj_object"}),
    KEL_READS(TableAttributesTableRow, {"vq_table_attributes"}),
    KEL_READS(TableJoinsTableRow, {"vq_table_joins"}),
    KEL_READS(JoinTabTableRow, {"vq_join_tab"}),
    KEL_READS(JoinColTableRow, {"vq_join_col"}),
    KEL_READS(JoinColTableSourceRow, {"vq_join_col"}),
    KEL_READS(ColumnRelationshipTableRow, {"vq_column_relationship"}),
    KEL_READS(HieHeaderTableRow, {"vq_hie_header"}),
    KEL_READS(HieLinkTableRow, {"vq_hie_link"}),
    KEL_READS(ProHeaderTableRow, {"vq_pro_header"}),
    KEL_READS(ProLineTableRow, {"vq_pro_line"}),
    KEL_READS(ProHeaderTableRow, {"vq_pro_header_v"}),
    KEL_READS(ProLineTableRow, {"vq_pro_line_v"}),
    // Teradata writes new procedures into work tables of the same columns.
    KEL_READS(ProHeaderTableRow, {"vq_zt_pro_header"}),
    KEL_READS(ProLineTableRow, {"vq_zt_pro_line"}),
    KEL_READS(ProLineTableRow, {"vq_zt_pro_line_v"}),
    KEL_READS(MetaWizardSetTableRow, {"vq_meta_wizard_set"}),
    KEL_READS(MetaWizardTypeTableRow, {"vq_meta_wizard_type"}),
    KEL_READS(MetaWizardNameTableRow, {"vq_meta_wizard_name"}),
    KEL_READS(MetaDbFunctionsTableRow, {"vq_meta_db_functions"}),
    KEL_READS(ExtPropScopeTableRow, {"vq_ext_prop_scope"}),
    KEL_READS(ExtPropDefTableRow, {"vq_ext_prop_def"}),
    KEL_READS(ExtPropDefScopeTableRow, {"vq_ext_prop_def_scope"}),
    KEL_READS(ExtPropValueTableRow, {"vq_ext_prop_value"}),
    KEL_READS(IndexColTableRow, {"vq_index_col"}),
    KEL_READS(IndexColVTableRow, {"vq_index_col_v"}),
    KEL_READS(IndexHeaderTableRow, {"vq_index_header"}),
    KEL_READS(IndexHeaderVTableRow, {"vq_index_header_v"}),
    KEL_READS(SourceMappingAttTableRow, {"vq_source_mapping_att"}),
    KEL_READS(SourceMappingColTableRow, {"vq_source_mapping_col"}),
    KEL_READS(SourceMappingTabTableRow, {"vq_source_mapping_tab"}),
    KEL_READS(SourceMappingXatTableRow, {"vq_source_mapping_xat"}),
    KEL_READS(LoadTabTableRow, {"vq_load_tab"}),
    KEL_READS(DisabledLoadTypeMappingsTableRow, {"vq_table_attributes"}),
    KEL_READS(MetaNamesTableRow, {"vq_meta_names"}),
    KEL_READS(ObjTypeTableRow, {"vq_obj_type"}),
    KEL_READS(ObjProMapTableRow, {"vq_obj_pro_map"}),
    KEL_READS(ObjCheckoutTableRow, {"vq_obj_checkout"}),
    KEL_READS(ObjVersionsTableRow, {"vq_obj_versions"}),
    KEL_READS(ProGroMapTableRow, {"vq_pro_gro_map"}),
    KEL_READS(ObjProjectTableRow, {"vq_obj_project"}),
    KEL_READS(ObjGroupTableRow, {"vq_obj_group"}),
    KEL_READS(ObjectKeyTypeNameRow, {"vq_obj_object"}),
    KEL_READS(OlapDimAttTableRow, {"vq_olap_dim_att"}),
    KEL_READS(OlapMgpMeaTableRow, {"vq_olap_mgp_mea"}),
    KEL_READS(OlapDbTableRow, {"vq_olap_db"}),
    KEL_READS(CubeDbTableRow, {"vq_cube_db"}),
    KEL_READS(CubeHieTableRow, {"vq_cube_hie"}),
    KEL_READS(CubeDimTableRow, {"vq_cube_dim"}),
    KEL_READS(CubeTabTableRow, {"vq_cube_tab"}),
    KEL_READS(OlapCubeDimTableRow, {"vq_olap_cube_dim"}),
    KEL_READS(OlapDimHieTableRow, {"vq_olap_dim_hie"}),
    KEL_READS(OlapMgpTableRow, {"vq_olap_mgp"}),
    KEL_READS(OlapCubeActTableRow, {"vq_olap_cube_act"}),
    KEL_READS(WrkAuditLogTableRow, {"vq_wrk_audit_log"}),
    KEL_READS(WrkDependencyTableRow, {"vq_wrk_dependency"}),
    KEL_READS(WrkJobDependencyTableRow, {"vq_wrk_job_dependency"}),
    KEL_READS(WrkErrorLogTableRow, {"vq_wrk_error_log"}),
    KEL_READS(WrkJobCtrlTableRow, {"vq_wrk_job_ctrl"}),
    KEL_READS(WrkTaskCtrlTableRow, {"vq_wrk_task_ctrl"}),
    KEL_READS(WrkMonJobTableRow, {"vq_wrk_mon_job"}),
    KEL_READS(WrkJobThreadTableRow, {"vq_wrk_job_thread"}),
    KEL_READS(WrkJobRunTableRow, {"vq_wrk_job_run"}),
    KEL_READS(WrkTaskScrLineTableRow, {"vq_wrk_task_scr_line"}),
    KEL_READS(ScrHeaderTableRow, {"vq_scr_header"}),
    KEL_READS(ScrLineTableRow, {"vq_scr_line"}),
    KEL_READS(ScrHeaderTableRow, {"vq_scr_header_v"}),
    KEL_READS(ScrLineTableRow, {"vq_scr_line_v"}),
    KEL_READS(StageColTableRow, {"vq_stage_col"}),
    KEL_READS(StageTabTableRow, {"vq_stage_tab"}),
    KEL_READS(StageTabKeyRow, {"vq_stage_tab"}),
    KEL_READS(UserLoginTableRow, {"vq_user_login"}),
    KEL_READS(DbcTargetTableRow, {"vq_dbc_target"}),
    KEL_READS(DssParameterTableRow, {"dss_parameter"}),
    KEL_READS(KelCliAuditLogTableRow, {"vq_kel_api_audit_log"}),
    KEL_READS(ScriptLanguageTableRow, {"vq_script_language"}),
    KEL_READS(UIConfigurationsJsonTableRow, {"vq_ui_config"}),
    KEL_READS(TableAttributesVTableRow, {"vq_table_attributes_v"}),
    KEL_READS(ScriptProcRunnerTableRow, {"vq_table_attributes"}),
    KEL_READS(ObjectAttributesTableRow, {"vq_object_attributes"}),
    KEL_READS(ColumnAttributesTableRow, {"vq_column_attributes"}),
    KEL_READS(ObjectAttributesVTableRow, {"vq_object_attributes_v"}),
    KEL_READS(TemHeaderTableRow, {"vq_tem_header"}),
    KEL_READS(TemLineTableRow, {"vq_tem_line"}),
    KEL_READS(TemHeaderTableRow, {"vq_tem_header_v"}),
    KEL_READS(TemLineTableRow, {"vq_tem_line_v"}),
    KEL_READS(ViewTabTableRow, {"vq_view_tab"}),
    KEL_READS(ViewReplTableRow, {"vq_view_repl"}),
    KEL_READS(SourceMappingAttVTableRow, {"vq_source_mapping_att_v"}),
    KEL_READS(SourceMappingColVTableRow, {"vq_source_mapping_col_v"}),
    KEL_READS(SourceMappingTabVTableRow, {"vq_source_mapping_tab_v"}),
    KEL_READS(SourceMappingXatVTableRow, {"vq_source_mapping_xat_v"}),
    KEL_READS(GetScriptLineContainingObjectJoinRow, {"vq_scr_line"}),
    KEL_READS(OrphanExtPropDefScopesJoinRow, {"vq_ext_prop_scope"}),
    KEL_READS(SourceMappingTabTableOrphanAttRow, {"vq_source_mapping_att"}),
    KEL_READS(SourceMappingTabTableOrphanXatRow, {"vq_source_mapping_xat"}),

    // One row type for the tables of every object kind, through their prefixes.
    KEL_READS(ObjTableTableRow, {"vq_fact_tab"}, {L"ft"}),
    KEL_READS(ObjTableTableRow, {"vq_dim_tab"}, {L"dt"}),
    KEL_READS(ObjTableTableRow, {"vq_stage_tab"}, {L"st"}),
    KEL_READS(ObjTableTableRow, {"vq_load_tab"}, {L"lt"}),
    KEL_READS(ObjTableTableRow, {"vq_agg_tab"}, {L"at"}),
    KEL_READS(ObjTableTableRow, {"vq_export_tab"}, {L"et"}),
    KEL_READS(ObjTableTableRow, {"vq_view_tab"}, {L"vt"}),
    KEL_READS(ObjTableTableRow, {"vq_join_tab"}, {L"jt"}),
    KEL_READS(ObjTableTableRow, {"vq_retro_tab"}, {L"rt"}),
    KEL_READS(ObjTableTableRow, {"vq_ods_tab"}, {L"ot"}),
    KEL_READS(ObjTableTableRow, {"vq_normal_tab"}, {L"nt"}),
    KEL_READS(ObjTableTableRow, {"vq_source_mapping_tab"}, {L"smt"}),
    KEL_READS(ObjTableScriptKeyProcedureKeyRow, {"vq_load_tab"}, {L"lt"}),
    KEL_READS(ObjTableScriptKeyProcedureKeyRow, {"vq_export_tab"}, {L"et"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyRow, {"vq_stage_tab"}, {L"st"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyRow, {"vq_agg_tab"}, {L"at"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyRow, {"vq_join_tab"}, {L"jt"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyRow, {"vq_retro_tab"}, {L"rt"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyGetKeyRow, {"vq_fact_tab"}, {L"ft"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyGetKeyRow, {"vq_dim_tab"}, {L"dt"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyGetKeyRow, {"vq_view_tab"}, {L"vt"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyGetKeyRow, {"vq_ods_tab"}, {L"ot"}),
    KEL_READS(ObjTableBuildKeyUpdateKeyGetKeyRow, {"vq_normal_tab"}, {L"nt"}),
    KEL_READS(ObjIndexColTableRow, {"vq_fact_col"}, {L"fc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_dim_col"}, {L"dc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_stage_col"}, {L"sc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_load_col"}, {L"lc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_agg_col"}, {L"ac"}),
    KEL_READS(ObjIndexColTableRow, {"vq_export_col"}, {L"ec"}),
    KEL_READS(ObjIndexColTableRow, {"vq_view_col"}, {L"vc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_join_col"}, {L"jc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_retro_col"}, {L"rc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_ods_col"}, {L"oc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_normal_col"}, {L"nc"}),
    KEL_READS(ObjIndexColTableRow, {"vq_source_mapping_col"}, {L"smc"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_fact_tab"}, {L"ft"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_dim_tab"}, {L"dt"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_stage_tab"}, {L"st"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_load_tab"}, {L"lt"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_export_tab"}, {L"et"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_agg_tab"}, {L"at"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_view_tab"}, {L"vt"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_join_tab"}, {L"jt"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_retro_tab"}, {L"rt"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_ods_tab"}, {L"ot"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_normal_tab"}, {L"nt"}),
    KEL_READS(SourceMappingParentTabTableRow, {"vq_source_mapping_tab"}, {L"smt"}),

    // Joins: each column is looked up in the one of the row's tables that has it.
    KEL_READS(ObjColumnsTableRow, {"vq_fact_col", "vq_obj_object"}, {L"fc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_dim_col", "vq_obj_object"}, {L"dc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_stage_col", "vq_obj_object"}, {L"sc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_load_col", "vq_obj_object"}, {L"lc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_agg_col", "vq_obj_object"}, {L"ac"}),
    KEL_READS(ObjColumnsTableRow, {"vq_export_col", "vq_obj_object"}, {L"ec"}),
    KEL_READS(ObjColumnsTableRow, {"vq_view_col", "vq_obj_object"}, {L"vc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_join_col", "vq_obj_object"}, {L"jc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_retro_col", "vq_obj_object"}, {L"rc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_ods_col", "vq_obj_object"}, {L"oc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_normal_col", "vq_obj_object"}, {L"nc"}),
    KEL_READS(ObjColumnsTableRow, {"vq_source_mapping_col", "vq_obj_object"}, {L"smc"}),
    KEL_READS(ArtificialKeyJoinRow, {"vq_fact_tab", "vq_fact_col"}, {L"ft", L"fc"}),
    KEL_READS(ArtificialKeyJoinRow, {"vq_dim_tab", "vq_dim_col"}, {L"dt", L"dc"}),
    KEL_READS(ArtificialKeyJoinRow, {"vq_view_tab", "vq_view_col"}, {L"vt", L"vc"}),
    KEL_READS(ArtificialKeyJoinRow, {"vq_ods_tab", "vq_ods_col"}, {L"ot", L"oc"}),
    KEL_READS(ArtificialKeyJoinRow, {"vq_normal_tab", "vq_normal_col"}, {L"nt", L"nc"}),
    KEL_READS(DbcDefaultTemplateTableRow, {"vq_dbc_default_template", "vq_dbc_connect", "vq_tem_header"}),
    KEL_READS(DbcDefaultTemplateTableRow, {"vq_dbc_default_template_v", "vq_dbc_connect", "vq_tem_header"}),
    KEL_READS(ExtPropValueJoinRow, {"vq_ext_prop_def", "vq_ext_prop_value", "vq_obj_object"}),
    KEL_READS(AllExtendedPropertyScopesJoinRow, {"vq_ext_prop_scope", "vq_ext_prop_def_scope"}),
    KEL_READS(ListDefinedExtendedPropertiesJoinRow, {"vq_ext_prop_def", "vq_obj_object"}),
    KEL_READS(DataTypeMappingByConnectionJoinRow, {"vq_dbc_connect", "vq_meta_wizard_set"}),
    KEL_READS(GetExternalTargetsJoinRow, {"vq_dbc_target", "vq_dbc_connect"}),
    KEL_READS(GetConnectionDbTypeFromTargetKeyJoinRow, {"vq_dbc_connect", "vq_dbc_target"}),
    KEL_READS(IsTemplateLockedForEditJoinRow, {"vq_tem_header", "vq_user_adm"}),
    KEL_READS(LandingTableConnectionInfoJoinRow, {"vq_load_tab", "vq_dbc_connect"}),
    KEL_READS(ListLoadTablesWithAConnectionJoinRow, {"vq_load_tab", "vq_dbc_connect"}),
    KEL_READS(ListLoadTablesLoadingFromDwJoinRow, {"vq_obj_object", "vq_load_col"}),
    KEL_READS(AllStageColumnRelationshipsJoinRow, {"vq_column_relationship", "vq_stage_col"}),
    KEL_READS(ColumnRelationshipStageColJoinRow, {"vq_column_relationship", "vq_stage_col"}),
    KEL_READS(StageColColumnRelationshipJoinRow, {"vq_column_relationship", "vq_stage_col"}),
    KEL_READS(StageColNameRow, {"vq_obj_object", "vq_stage_col"}),
    KEL_READS(StageColSourceTableRow, {"vq_stage_col", "vq_obj_object"}),
    KEL_READS(DataVaultRelationshipJoinRow, {"vq_obj_object", "vq_normal_col"}),
    KEL_READS(ProjectMemberRow, {"vq_obj_object", "vq_obj_pro_map", "vq_wrk_job_ctrl"}),
    KEL_READS(ListObjectsAndProjectsJoinRow, {"vq_obj_object", "vq_dbc_target", "vq_obj_project", "vq_obj_group"}),
    KEL_READS(ListOlapCubeMeasuresWithNameJoinRow, {"vq_olap_mgp_mea", "vq_obj_object"}),
    KEL_READS(ListOlapDimAttribSourcesWithNameJoinRow, {"vq_olap_dim_att_src", "vq_olap_dim_att", "vq_obj_object"}),
    KEL_READS(OlapMgpMeaObjObjectJoinRow, {"vq_olap_mgp_mea", "vq_obj_object"}),
    KEL_READS(OlapDimAttObjObjectJoinRow, {"vq_olap_dim_att", "vq_obj_object"}),
    // The script's time of change comes as its text.
    KEL_READS(ListScriptsContainingObjectJoinRow, {"vq_obj_object", "vq_scr_header"}).AsText({"sh_updated"}),
    KEL_READS(SourceMappingParentJoinRow, {"vq_source_mapping_tab", "vq_obj_object"}),
    KEL_READS(SourceMappingProceduresJoinRow, {"vq_source_mapping_tab", "vq_obj_object"}),
    KEL_READS(SourceMappingWithParentColJoinRow, {"vq_dim_col", "vq_obj_object", "vq_source_mapping_col"}, {L"dc"}),
    KEL_READS(SourceMappingWithParentColJoinRow, {"vq_load_col", "vq_obj_object", "vq_source_mapping_col"}, {L"lc"}),
    KEL_READS(SourceMappingSourceColRow, {"vq_source_mapping_col", "vq_obj_object"}),
    KEL_READS(ScriptWithScriptLanguageJoinRow, {"vq_scr_header", "vq_script_language"}),
    KEL_READS(ListJobsContainingObjectNameJoinRow, {"vq_wrk_task_ctrl", "vq_wrk_job_ctrl"}),
    KEL_READS(TaskAndJobControlJoinRow, {"vq_wrk_task_ctrl", "vq_wrk_job_ctrl"}),
    KEL_READS(TasksForObjectAndSourceMappingsJoinRow, {"vq_wrk_task_ctrl", "vq_wrk_job_ctrl"}),
    KEL_READS(SourceMappingListJoinRow, {"vq_source_mapping_tab", "vq_obj_object", "vq_dbc_target", "vq_pro_header",
                                         "vq_tem_header", "vq_scr_header"}),
    };
    // clang-format on
    return tables;
}

#undef KEL_READS

}  // namespace Orvalin::Dao::RowTesting
