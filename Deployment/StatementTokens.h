#pragma once
// The "_VQ&" tokens of application statements: placeholders that the
// deployment run replaces by names and keys of the destination repository
// before it executes a statement. A token in a statement is one of these
// texts, often followed by more characters read with it (a number, a name
// between "#" signs, a two-letter code). Families share a prefix, so a search
// for a shorter token also finds the longer ones that begin with it
// ("_VQ&SUB_" in "_VQ&SUB_MC_", "_VQ&SCH" in "_VQ&SCHEMA_").
#include <array>
#include <cstddef>
#include <string_view>

#include "Deployment/DeploymentRegex.h"

// X(name, text): one row per statement token, in the order of their texts.
#define KEL_STATEMENT_TOKENS(X) \
    X(ConnObjKey, "_VQ&CONN_OBJKEY_") \
    X(Connection, "_VQ&CONNECTION_") \
    X(Cube, "_VQ&CUBE_") \
    X(CubeCd, "_VQ&CUBE_CD_") \
    X(CubeCh, "_VQ&CUBE_CH_") \
    X(CubeDb, "_VQ&CUBE_DB_") \
    X(CubeDd, "_VQ&CUBE_DD_") \
    X(Database, "_VQ&DATABASE_") \
    X(Dep, "_VQ&DEP") \
    X(Depends, "_VQ&DEPENDS") \
    X(Filter, "_VQ&FILTER_") \
    X(Group, "_VQ&GROUP") \
    X(Hie, "_VQ&HIE") \
    X(HieKeyCurrent, "_VQ&HIEKEY_CURRENT_") \
    X(JobKeyCurrent, "_VQ&JOBKEY_CURRENT_") \
    X(JobKeyNext, "_VQ&JOBKEY_NEXT_") \
    X(JobName, "_VQ&JOBNAME") \
    X(LoadType, "_VQ&LOAD_TYPE_") \
    X(LoadTypeElse, "_VQ&LOAD_TYPE_ELSE_") \
    X(LoadTypeHost, "_VQ&LOAD_TYPE_HOST_") \
    X(LoadTypeOdbc, "_VQ&LOAD_TYPE_ODBC_") \
    X(ObjKeyColumn, "_VQ&OBJKEY_COLUMN_") \
    X(ObjKeyCurrent, "_VQ&OBJKEY_CURRENT_") \
    X(ObjKeyNext, "_VQ&OBJKEY_NEXT_") \
    X(Olap, "_VQ&OLAP_") \
    X(OlapAct, "_VQ&OLAP_ACT_") \
    X(OlapAtt, "_VQ&OLAP_ATT_") \
    X(OlapCol, "_VQ&OLAP_COL_") \
    X(OlapDbk, "_VQ&OLAP_DBK_") \
    X(OlapDim, "_VQ&OLAP_DIM_") \
    X(OlapHie, "_VQ&OLAP_HIE_") \
    X(OlapKey, "_VQ&OLAP_KEY_") \
    X(OlapMea, "_VQ&OLAP_MEA_") \
    X(OlapMgp, "_VQ&OLAP_MGP_") \
    X(OlapOdr, "_VQ&OLAP_ODR_") \
    X(OlapOhi, "_VQ&OLAP_OHI_") \
    X(OlapScr, "_VQ&OLAP_SCR_") \
    X(Parameter, "_VQ&PARAMETER_") \
    X(Post, "_VQ&POST_") \
    X(Project, "_VQ&PROJECT") \
    X(Sch, "_VQ&SCH") \
    X(SchedulerName, "_VQ&SCHEDULERNAME_") \
    X(Schema, "_VQ&SCHEMA_") \
    X(ScriptLang, "_VQ&SCRIPTLANG_") \
    X(Sql, "_VQ&SQL_") \
    X(Sub1, "_VQ&SUB_1_") \
    X(Sub2, "_VQ&SUB_2_") \
    X(Sub3, "_VQ&SUB_3_") \
    X(Sub, "_VQ&SUB_") \
    X(SubC, "_VQ&SUB_C_") \
    X(SubM, "_VQ&SUB_M_") \
    X(SubMc, "_VQ&SUB_MC_") \
    X(SubP, "_VQ&SUB_P_") \
    X(SubS, "_VQ&SUB_S_") \
    X(SubT, "_VQ&SUB_T_") \
    X(SubTKey, "_VQ&SUB_TKEY_") \
    X(TablePartition, "_VQ&TABLEPARTITION_") \
    X(TablePartitionName, "_VQ&TABLEPARTITION_NAME") \
    X(TableSpace, "_VQ&TABLESPACE_") \
    X(Target, "_VQ&TARGET_") \
    X(Task, "_VQ&TASK") \
    X(TaskJob, "_VQ&TASKJOB") \
    X(Tgt, "_VQ&TGT_")

namespace Orvalin::Deployment {

namespace Tokens {

#define KEL_STATEMENT_TOKEN_CONSTANT(name, text) inline constexpr std::wstring_view name = L"" text;
KEL_STATEMENT_TOKENS(KEL_STATEMENT_TOKEN_CONSTANT)
#undef KEL_STATEMENT_TOKEN_CONSTANT

// Every statement token, in the order of the list above.
#define KEL_STATEMENT_TOKEN_ENTRY(name, text) name,
inline constexpr std::array All{KEL_STATEMENT_TOKENS(KEL_STATEMENT_TOKEN_ENTRY)};
#undef KEL_STATEMENT_TOKEN_ENTRY

// The tokens that carry group and project memberships, restored after the
// application's objects exist.
inline constexpr std::wstring_view JobGroupProject = L"_VQ&JOBGROUPPROJECT";
inline constexpr std::wstring_view ObjGroupProject = L"_VQ&OBJGROUPPROJECT";
inline constexpr std::wstring_view ParameterGroupProject = L"_VQ&PARAMETERGROUPPROJECT";

}  // namespace Tokens

// "_VQ&SCHEDULERNAME_#name#": group 1 is the scheduler name. Letter case counts.
const Regex& SchedulerNameTokenPattern();
// A line of an application's connection file: the connection key in decimal
// digits, ";", one capital letter for the connection type, and the
// connection name up to the end of the line (groups 1 to 3).
const Regex& ConnectionLinePattern();

// The leading decimal integer of a token's argument (blanks and a sign may
// lead); 0 when it has none or it does not fit 32 bits.
int LeadingTokenNumber(std::wstring_view text);

// A path written as a file URL.
inline constexpr std::wstring_view FileUrlPrefix = L"file:///";

}  // namespace Orvalin::Deployment
