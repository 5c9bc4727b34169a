#pragma once
// The two kinds of line of an application's connection file, read into the
// deployer model's records.
#include "CommonLib/CString.h"
#include "Deployment/IDeployerModel.h"

namespace Orvalin::Deployment {

// "12;SSales DW": the connection key in decimal digits, ";", one capital
// letter for the connection type and the connection name to the end of the
// line. Fills Line, ConnectionKey, TypeLetter and ConnectionName and leaves
// DatabaseType as it is; any other line gives false and leaves the record
// as it was. Never throws but for lack of memory.
bool ParseConnectionLine(const CString& line, ConnectionLineRecord& record);

// "_VQ&TARGET_" + target name, target key, connection key, database type,
// database, schema and optionally work URL, work folder and any number of
// target attributes, separated by ";". Links the record to the model's
// connection line of that connection key, when there is one, and gives that
// connection line the target's database type. A line of fewer than six
// fields, or whose first field lacks the prefix, gives false and changes
// nothing. Numbers read as leading decimal digits (none gives 0).
bool ParseTargetLine(IDeployerModel& model, const CString& line, TargetLineRecord& record);

// Why a line of a connection file could not go into the repository as the
// run reads it: a connection or target name longer than the 64 characters of
// its column, a target's database, schema, work URL or work folder longer
// than 1,024, its attributes longer than 4,000, or its key, connection key or
// database type no whole number. Empty for a line the run takes, a line of
// neither kind included (it is passed over).
CString ConnectionFileLineFault(const CString& line);

}  // namespace Orvalin::Deployment
