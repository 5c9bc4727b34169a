#pragma once
// The texts of compiling a procedure on its target: the text as each RDBMS
// takes it, the drop of an existing object, the Teradata replacement and
// the repository procedure's call.
#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetSql.h"

namespace Orvalin::KelCli {

// The procedure text prepared for the target's database type; Teradata
// (connectionDbType 4) also ends its lines with CR alone. The text is taken:
// a procedure's may be large.
CString PrepareProcedureText(CString text, int databaseType, int connectionDbType);
// SQL Server and PDW: the guarded drop of the procedure or function of the
// full name (the literals of it by the target's rule).
TargetSql SqlServerProcedureDrop(RdbmsType rdbms, const TargetSql& fullName);
// DB2: "DROP PROCEDURE name" when "procedure" follows the first "create"
// line within 100 characters, else "DROP FUNCTION name".
TargetSql Db2ProcedureDrop(const CString& text, const TargetSql& name);
// Teradata: every CREATE PROCEDURE, FUNCTION or MACRO becomes REPLACE of
// the kind the procedure type letter gives (M macro, F function, else
// procedure).
CString TeradataReplace(const CString& text, const CString& procedureType);
// The call of Vq_Procedure_Compile with the name and the text as literals of
// the target's rule; Oracle (databaseType 5) drops the text's CRs, others end
// the call with ";".
TargetSql RepositoryCompileCall(const TargetSql& name, const TargetSql& text, int databaseType);

}  // namespace Orvalin::KelCli
